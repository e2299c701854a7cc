/*
 * Reads the property lists in the launch folders and turns each into a StartupItem. check() notes
 * which folders exist and then calls scan(), which lists, filters, reads and parses the files and
 * hands each dictionary to item(). item() takes the plain facts from the keys, then looks for a
 * vendor, first in the catalog by label and only then through signer(). The names from
 * runningProcessNames() must be collected beforehand and passed in, as a scan does not look at
 * processes itself.
 */
#include "health/StartupItemsInventory.h"

#include "foundation/PropertyList.h"
#include "foundation/RegularFile.h"
#include "health/StartupItemCatalog.h"
#include "platform/CodeSignatureChecking.h"
#include "platform/ProcessTable.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace corbelan {
namespace {

// Linux keeps 15 bytes of a process name, macOS 16; comparing 15 works for both.
constexpr qsizetype kShortNameBytes = 15;

// Cuts bytes, not characters: "backgroundservice" becomes "backgroundservi". A cut through a
// multi-byte character leaves a replacement character, but process names and program names both
// pass through here, so the two sides still agree.
QString shortName(const QString &name)
{
    return QString::fromUtf8(name.toUtf8().left(kShortNameBytes));
}

// The last component of a path, ignoring trailing slashes.
QString lastPathComponent(const QString &path)
{
    // Stopping at 1 keeps the root path "/" from shrinking to nothing before the split.
    // "/opt/tool/" gives "tool", while "/" and an empty path both give an empty name.
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    const QString trimmed = path.left(end);
    return trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

// Compares the stored type exactly. QVariant's own conversions would accept, for example, a number
// where a string belongs.
bool hasType(const QVariant &value, QMetaType::Type type)
{
    return value.isValid() && value.metaType().id() == type;
}

std::optional<QString> stringValue(const QVariantMap &plist, const QString &key)
{
    const QVariant value = plist.value(key);
    if (!hasType(value, QMetaType::QString))
        return std::nullopt;
    return value.toString();
}

bool boolValue(const QVariantMap &plist, const QString &key)
{
    // An integer 1 or the string "true" counts as false here, and so does a missing key.
    const QVariant value = plist.value(key);
    return hasType(value, QMetaType::Bool) && value.toBool();
}

std::optional<QString> programOf(const QVariantMap &plist)
{
    // "Program" wins over the arguments. If it is missing or not a string, the first argument
    // stands in for it.
    if (auto program = stringValue(plist, QStringLiteral("Program")))
        return program;
    const QVariant arguments = plist.value(QStringLiteral("ProgramArguments"));
    if (!hasType(arguments, QMetaType::QVariantList))
        return std::nullopt;
    const QVariantList list = arguments.toList();
    // One entry that is not a string discards the whole list, even when the first entry is usable.
    // all_of is true for an empty list, hence the separate isEmpty() test before first().
    const bool allStrings =
        std::all_of(list.cbegin(), list.cend(), [](const QVariant &v) { return hasType(v, QMetaType::QString); });
    if (list.isEmpty() || !allStrings)
        return std::nullopt;
    return list.first().toString();
}

bool keepsAliveIn(const QVariantMap &plist)
{
    const QVariant value = plist.value(QStringLiteral("KeepAlive"));
    if (hasType(value, QMetaType::Bool))
        return value.toBool();
    // Conditions of any kind, even none, ask for the program to be kept running.
    return hasType(value, QMetaType::QVariantMap);
}

// Names in the order of their Unicode scalar values after canonical composition, so upper-case
// names come before lower-case ones and differently composed names sort alike.
QStringList sortedByScalars(QStringList names)
{
    // Comparing QStrings directly would go by UTF-16 units, which puts characters beyond U+FFFF
    // before those from U+E000 to U+FFFF; UCS-4 avoids that. The stable sort keeps names that are
    // equal after composition in their listed order.
    std::stable_sort(names.begin(), names.end(), [](const QString &left, const QString &right) {
        const QList<uint> a = left.normalized(QString::NormalizationForm_C).toUcs4();
        const QList<uint> b = right.normalized(QString::NormalizationForm_C).toUcs4();
        return std::lexicographical_compare(a.cbegin(), a.cend(), b.cbegin(), b.cend());
    });
    return names;
}

} // namespace

// Only joins paths, so missing folders are no error here. The order of this list fixes the order
// of both the items and the folder checks.
StartupItemsInventory::StartupItemsInventory(const QString &home, const QString &root,
                                             const CodeSignatureChecking &signatures)
    : m_folders{{StartupItem::Scope::UserAgent, QDir(home).filePath(QStringLiteral("Library/LaunchAgents"))},
                {StartupItem::Scope::Agent, QDir(root).filePath(QStringLiteral("Library/LaunchAgents"))},
                {StartupItem::Scope::Daemon, QDir(root).filePath(QStringLiteral("Library/LaunchDaemons"))}}
    , m_signatures(signatures)
{
}

QSet<QString> StartupItemsInventory::runningProcessNames(const ProcessTable &processes)
{
    QSet<QString> names;
    QList<qint32> ids;
    if (!processes.processIds(ids))
        return names;
    // A process can end between the listing and this lookup, so one without a name is skipped and
    // the rest are kept.
    for (const qint32 pid : std::as_const(ids)) {
        const std::optional<QString> name = processes.name(pid);
        if (name && !name->isEmpty())
            names.insert(shortName(*name));
    }
    return names;
}

StartupItemsScan StartupItemsInventory::check(const QSet<QString> &runningNames) const
{
    StartupItemsScan result;
    // Missing folders are recorded too, with exists set to false, which lets a reader tell an
    // empty folder from an absent one.
    for (const auto &[scope, folder] : m_folders)
        result.folders.append({scope, folder, QFileInfo(folder).isDir()});
    result.items = scan(runningNames);
    return result;
}

QList<StartupItem> StartupItemsInventory::scan(const QSet<QString> &runningNames) const
{
    // Binds the signature checker so that item() needs only a callable and can stay static. The
    // lambda captures `this` and is used only during this scan.
    const Signer signedBy = [this](const QString &program) { return signer(program, m_signatures); };
    QList<StartupItem> items;
    for (const auto &[scope, folder] : m_folders) {
        const QDir directory(folder);
        if (!directory.exists())
            continue;
        // Hidden and special entries are listed too: the read below refuses anything but a regular file.
        const QStringList names = sortedByScalars(
            directory.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted));
        for (const QString &name : names) {
            // The match is case-sensitive: "a.plist" is read and "a.PLIST" is passed over.
            if (!name.endsWith(QStringLiteral(".plist"), Qt::CaseSensitive))
                continue;
            const QString path = directory.filePath(name);
            // Opened without blocking and refused unless regular, so a FIFO or device never stalls the scan.
            const RegularFileContents contents = readRegularFile(path, kMaximumFileBytes - 1);
            if (!contents.isRead())
                continue;
            const std::optional<QVariantMap> parsed = parsePropertyListDictionary(contents.bytes);
            // A file that does not parse as a dictionary is dropped alone; the scan goes on with
            // the next name.
            if (!parsed)
                continue;
            items.append(item(*parsed, path, scope, runningNames, signedBy));
        }
    }
    return items;
}

StartupItem StartupItemsInventory::item(const QVariantMap &plist, const QString &path, StartupItem::Scope scope,
                                        const QSet<QString> &runningNames, const Signer &signer)
{
    StartupItem result;
    result.scope = scope;
    result.plist = path;
    // The file name is used only when the key is missing or not a string; an empty label stays
    // empty. completeBaseName() cuts at the last dot, so "com.example.agent.plist" gives
    // "com.example.agent", where baseName() would give "com".
    result.label = stringValue(plist, QStringLiteral("Label")).value_or(QFileInfo(path).completeBaseName());
    result.program = programOf(plist);
    result.runsAtLoad = boolValue(plist, QStringLiteral("RunAtLoad"));
    result.keepsAlive = keepsAliveIn(plist);
    // The presence of either key is enough; its value and type are not looked at.
    result.scheduled =
        plist.contains(QStringLiteral("StartInterval")) || plist.contains(QStringLiteral("StartCalendarInterval"));
    result.disabledInPlist = boolValue(plist, QStringLiteral("Disabled"));
    if (result.program) {
        // Taken literally: no home-folder expansion and no search path.
        result.programExists = !result.program->isEmpty() && QFileInfo::exists(*result.program);
        const QString name = lastPathComponent(*result.program);
        // Matches by short name and not by path, so any process whose name agrees in the first 15
        // bytes marks the item as running.
        result.isRunning = !name.isEmpty() && runningNames.contains(shortName(name));
    }

    // A catalog match returns early, which spares the signature check; vendor and category then
    // rest on the label alone.
    if (const auto entry = StartupItemCatalog::describe(result.label)) {
        result.vendor = entry->vendor;
        result.category = entry->category;
        result.summary = entry->summary;
        return result;
    }
    std::optional<SignerSummary> signedBy;
    // Needs programExists from above, and an empty `signer` callable is skipped because calling it
    // would throw std::bad_function_call.
    if (result.program && result.programExists && signer)
        signedBy = signer(*result.program);
    if (signedBy)
        result.vendor = signedBy->organization;
    // A label is only a claim; Apple's own signature on the program is what makes an item Apple's.
    const bool apple = result.label.startsWith(QStringLiteral("com.apple.")) && signedBy && signedBy->appleOwnCode;
    result.category = apple ? StartupItem::Category::Apple : StartupItem::Category::Other;
    // Set whether or not a signer was found, so the summary never depends on the signature.
    result.summary = StartupItemCatalog::genericSummary(result.label, result.program, result.programExists);
    return result;
}

std::optional<SignerSummary> StartupItemsInventory::signer(const QString &program,
                                                           const CodeSignatureChecking &signatures)
{
    // Asked first because this answer alone sets appleOwnCode. A certificate whose subject merely
    // names Apple falls through to the last return and gets false.
    if (signatures.satisfiesAppleAnchor(program))
        return SignerSummary{QStringLiteral("Apple"), true};
    const std::optional<QString> subject = signatures.signingCertificateSubject(program);
    if (!subject)
        return std::nullopt;
    const std::optional<QString> organization = StartupItemCatalog::organization(*subject);
    if (!organization)
        return std::nullopt;
    return SignerSummary{*organization, false};
}

} // namespace corbelan

/*
 * Collects facts about macOS installers and the root patcher from property lists on disk and from
 * the output of command-line tools. Disk readings go through dictionaryAt, which limits file type
 * and size, and tool runs go through m_runner with a timeout each. Text is then cut into optional
 * values, so a missing or malformed piece drops one field or one entry and leaves the rest intact.
 * The catalog is the exception: a failed run or an empty result becomes a ToolFailure with a
 * sentence to show. Nothing is cached in the object, so each call reads afresh.
 */
#include "media/InstallerAndPatcherScanner.h"

#include "foundation/PropertyList.h"
#include "foundation/RegularFile.h"
#include "media/AppleInstallerVerification.h"
#include "process/ToolOutputText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace corbelan {
namespace {

const QString kPackageIdentifier = QStringLiteral("com.dortania.opencore-legacy-patcher");
const QString kNvramVendor = QStringLiteral("4D1FDA02-38C7-4A6A-9CC6-4BCCA8B30102:");
constexpr double kPackageReceiptTimeout = 10;
constexpr double kNvramTimeout = 5;
constexpr double kCatalogTimeout = 90;
constexpr qsizetype kMaximumNvramCharacters = 64;
// The largest KiB count whose product with 1024 still fits a qint64: 9,223,372,036,854,775,807 /
// 1024, rounded down.
constexpr qint64 kMaximumCatalogKiB = 9'007'199'254'740'991;
// Info.plist files and the root-patch record are a few kilobytes; a larger file is not read.
constexpr qint64 kMaximumPropertyListBytes = qint64{4} * 1024 * 1024;

// Keys of the root-patch record that describe the patching run. patcherStatus takes every other
// key as the name of a patch set, so a descriptive key missing from this list would show up as a
// patch set.
const QStringList kRootPatchMetadataKeys = {
    QStringLiteral("OpenCore Legacy Patcher"),
    QStringLiteral("PatcherSupportPkg"),
    QStringLiteral("Time Patched"),
    QStringLiteral("Commit URL"),
    QStringLiteral("Kernel Debug Kit Used"),
    QStringLiteral("Metal Library Used"),
    QStringLiteral("OS Version"),
    QStringLiteral("Custom Signature"),
};

// QString's own comparison goes by UTF-16 units, which puts characters above U+FFFF before those
// from U+E000 to U+FFFF. Comparing UCS-4 gives true code-point order.
bool codePointLess(const QString &left, const QString &right)
{
    return left.toUcs4() < right.toUcs4();
}

std::optional<QVariantMap> dictionaryAt(const QString &path)
{
    // Only a regular file: a FIFO in an installer's bundle would otherwise hang the scan.
    const RegularFileContents contents = readRegularFile(path, kMaximumPropertyListBytes);
    if (!contents.isRead())
        return std::nullopt;
    return parsePropertyListDictionary(contents.bytes);
}

// A plist number of seconds since 1970 as a date, fraction kept; other types give nothing.
std::optional<QDateTime> dateFromSeconds(const QVariant &value)
{
    double seconds = 0;
    // The stored type is checked first because QVariant would also convert a string such as "12"
    // to a number.
    switch (value.typeId()) {
    case QMetaType::LongLong:
        seconds = static_cast<double>(value.toLongLong());
        break;
    case QMetaType::ULongLong:
        seconds = static_cast<double>(value.toULongLong());
        break;
    case QMetaType::Double:
        seconds = value.toDouble();
        break;
    default:
        return std::nullopt;
    }
    // Beyond about 285,000 years the milliseconds no longer fit a date.
    constexpr double kLimitSeconds = 9e12;
    // NaN compares false with everything, so it needs the isfinite test. The limit keeps the
    // product below at 9e15 or less, well inside what llround can return.
    if (!std::isfinite(seconds) || std::fabs(seconds) > kLimitSeconds)
        return std::nullopt;
    // Rounded to whole milliseconds: 1.5 seconds becomes 1500 ms.
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0), Qt::UTC);
}

std::optional<qint64> fileSize(const QString &path)
{
    // QFileInfo reports size 0 for a missing file, so existence is tested first to keep "absent"
    // apart from "empty".
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    return info.size();
}

std::optional<LocalInstaller> installerAt(const QDir &folder, const QString &name)
{
    const QString app = folder.filePath(name);
    const auto info = dictionaryAt(app + QStringLiteral("/Contents/Info.plist"));
    if (!info)
        return std::nullopt;
    const auto identifier = propertyText(*info, QStringLiteral("CFBundleIdentifier"));
    if (!identifier || !identifier->startsWith(QStringLiteral("com.apple.InstallAssistant.")))
        return std::nullopt;
    const auto size = fileSize(app + QStringLiteral("/Contents/SharedSupport/SharedSupport.dmg"));
    // The cached version wins; the Info.plist value is used only when there is none.
    auto version = AppleInstallerVerification::cachedVersion(app, size);
    if (!version)
        version = propertyText(*info, QStringLiteral("DTPlatformVersion"));
    // Cuts the four characters of ".app", so "Install macOS Sonoma.app" is shown as "Install macOS
    // Sonoma".
    return LocalInstaller{app, name.chopped(4), version, size};
}

// Turns "2048KiB" into 2,097,152 bytes. Another unit, a zero or a count above the limit gives
// nothing; the range is checked before multiplying so that the product can't overflow.
std::optional<qint64> catalogSizeBytes(QString size)
{
    if (!size.endsWith(QStringLiteral("KiB")))
        return std::nullopt;
    size.remove(QStringLiteral("KiB"));
    const auto kibibytes = decimalWholeNumber(size);
    if (!kibibytes || *kibibytes < 1 || *kibibytes > kMaximumCatalogKiB)
        return std::nullopt;
    return *kibibytes * 1024;
}

// Reads a line such as "* Title: macOS Sonoma, Version: 14.5, Size: 2048KiB, Build: 23F79". The
// fields are looked up by name, so their order doesn't matter, and unknown ones are ignored.
std::optional<AppleFullInstaller> catalogEntry(QString line)
{
    if (!line.contains(QStringLiteral("Title:")))
        return std::nullopt;
    // Without this the first key would be "* Title" and the lookup below would miss it.
    line.remove(QStringLiteral("* "));
    QHash<QString, QString> fields;
    for (const QString &piece : line.split(QStringLiteral(", "))) {
        const QStringList parts = piece.split(QStringLiteral(": "));
        // A piece needs exactly one ": ". Skipping it costs the whole line only if it held one of
        // the four required fields.
        if (parts.size() != 2)
            continue;
        fields.insert(trimmedSpacesAndTabs(parts.at(0)), trimmedSpacesAndTabs(parts.at(1)));
    }
    const auto title = fields.constFind(QStringLiteral("Title"));
    const auto version = fields.constFind(QStringLiteral("Version"));
    const auto build = fields.constFind(QStringLiteral("Build"));
    const auto size = fields.constFind(QStringLiteral("Size"));
    if (title == fields.constEnd() || version == fields.constEnd() || build == fields.constEnd()
        || size == fields.constEnd())
        return std::nullopt;
    const auto sizeBytes = catalogSizeBytes(*size);
    if (!sizeBytes)
        return std::nullopt;
    return AppleFullInstaller{*title, *version, *build, *sizeBytes};
}

} // namespace

InstallerAndPatcherScanner::InstallerAndPatcherScanner(std::shared_ptr<const ToolRunning> runner,
                                                       QString applicationsFolder, QString rootPatchRecord,
                                                       QString patcherApp)
    : m_runner(std::move(runner))
    , m_applicationsFolder(std::move(applicationsFolder))
    , m_rootPatchRecord(std::move(rootPatchRecord))
    , m_patcherApp(std::move(patcherApp))
{
    // Every tool call dereferences the runner without a further check, so it must not be null.
    Q_ASSERT(m_runner);
}

QList<LocalInstaller> InstallerAndPatcherScanner::localInstallers() const
{
    const QDir folder(m_applicationsFolder);
    if (!folder.exists())
        return {};
    QStringList names;
    // Files and hidden entries are listed too; those that are no installer bundle fall out in
    // installerAt. Sorting is left to codePointLess below.
    const QStringList entries =
        folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QString &entry : entries) {
        if (entry.startsWith(QStringLiteral("Install macOS")) && entry.endsWith(QStringLiteral(".app")))
            names.append(entry);
    }
    std::sort(names.begin(), names.end(), codePointLess);

    QList<LocalInstaller> installers;
    // QList::first must not be asked for more elements than there are, hence the minimum.
    for (const QString &name : names.first(std::min(names.size(), kMaximumInstallers))) {
        if (auto installer = installerAt(folder, name))
            installers.append(std::move(*installer));
    }
    return installers;
}

// The sources are read independently: a missing receipt, app, record or variable leaves only its
// own fields unset. The three tool runs wait one after the other, so their timeouts add up to 10 +
// 5 + 5 = 20 seconds.
PatcherStatus InstallerAndPatcherScanner::patcherStatus() const
{
    PatcherStatus status;

    const CommandResult receipt =
        m_runner->run(QStringLiteral("/usr/sbin/pkgutil"), {QStringLiteral("--pkg-info-plist"), kPackageIdentifier},
                      kPackageReceiptTimeout);
    if (receipt.succeeded()) {
        if (const auto dictionary = parsePropertyListDictionary(receipt.output)) {
            status.installedVersion = propertyText(*dictionary, QStringLiteral("pkg-version"));
            status.installedAt = dateFromSeconds(dictionary->value(QStringLiteral("install-time")));
        }
    }

    if (const auto app = dictionaryAt(m_patcherApp + QStringLiteral("/Contents/Info.plist")))
        status.appVersion = propertyText(*app, QStringLiteral("CFBundleShortVersionString"));

    const auto record = dictionaryAt(m_rootPatchRecord);

    status.bootedVersion = nvram(QStringLiteral("OCLP-Version"));
    status.bootedModel = nvram(QStringLiteral("OCLP-Model"));

    if (record) {
        status.rootPatchVersion = propertyText(*record, QStringLiteral("OpenCore Legacy Patcher"));
        status.rootPatchedAt = propertyText(*record, QStringLiteral("Time Patched"));
        status.rootPatchOS = propertyText(*record, QStringLiteral("OS Version"));
        for (auto it = record->constBegin(); it != record->constEnd(); ++it) {
            if (!kRootPatchMetadataKeys.contains(it.key()))
                status.rootPatchSets.append(it.key());
        }
        // The map iterates in QString's order, so the names are sorted again to get code-point
        // order.
        std::sort(status.rootPatchSets.begin(), status.rootPatchSets.end(), codePointLess);
    }
    return status;
}

// Gives the variable's value without the name, cut to 64 characters. A failed run, for instance
// for a variable that isn't set, gives nothing.
std::optional<QString> InstallerAndPatcherScanner::nvram(const QString &variable) const
{
    const CommandResult result =
        m_runner->run(QStringLiteral("/usr/sbin/nvram"), {kNvramVendor + variable}, kNvramTimeout);
    if (!result.succeeded())
        return std::nullopt;
    // The tool prints the variable's name, a tab and the value.
    const QString text = decodedToolOutput(result.output).trimmed();
    // The first tab ends the name; later tabs belong to the value. With an empty value, trimming
    // has already removed that tab, so the result is nothing.
    const qsizetype tab = text.indexOf(u'\t');
    if (tab < 0)
        return std::nullopt;
    const QString value = trimmedSpacesAndTabs(text.mid(tab + 1));
    if (value.isEmpty())
        return std::nullopt;
    return leadingCharacters(value, kMaximumNvramCharacters);
}

std::variant<QList<AppleFullInstaller>, ToolFailure> InstallerAndPatcherScanner::appleFullInstallers() const
{
    const CommandResult result = m_runner->run(QStringLiteral("/usr/sbin/softwareupdate"),
                                               {QStringLiteral("--list-full-installers")}, kCatalogTimeout);
    if (!result.succeeded())
        return ToolFailure{QStringLiteral("Apple’s installer list couldn’t be reached. Check your "
                                          "internet connection and try again.")};
    QList<AppleFullInstaller> installers = parseFullInstallers(decodedToolOutput(result.output));
    // A successful run without one usable line counts as a failure, so a returned list is never
    // empty.
    if (installers.isEmpty())
        return ToolFailure{QStringLiteral("Apple didn’t list any full installers for this Mac.")};
    return installers;
}

QList<AppleFullInstaller> InstallerAndPatcherScanner::parseFullInstallers(const QString &output)
{
    QList<AppleFullInstaller> installers;
    // The line limit applies before parsing, so headings and unusable lines count towards it.
    for (const QString &line : nonEmptyLines(output, kMaximumCatalogLines)) {
        if (auto entry = catalogEntry(line))
            installers.append(std::move(*entry));
    }
    return installers;
}

} // namespace corbelan

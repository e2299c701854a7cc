/*
 * Turns one directory listing into an ordered list of kit reports, then chooses among such
 * reports. kits() filters the listing by name, sorts it with compareNames(), cuts it to the limit
 * and hands each remaining folder to inspectFolder(), which lists it and judges which parts it
 * lacks. preferred() works on that finished list and relies on its order to settle ties.
 * directoryEntries() is a ready-made listing function for callers to pass in.
 */
#include "kit/RecoveryKitInspector.h"

#include "kit/RecoveryKitNaming.h"

#include <QDir>

#include <algorithm>

namespace corbelan::RecoveryKitInspector {
namespace {

// ASCII digits only. QChar::isDigit would also accept other scripts' digits, which
// compareNumbers() could not order by value.
bool isDigit(QChar character)
{
    return character >= QLatin1Char('0') && character <= QLatin1Char('9');
}

// Compares two runs of ASCII digits by value without converting them, so any length works.
int compareNumbers(QStringView left, QStringView right)
{
    // Leading zeros go, but one digit stays, so "000" becomes "0" and equals "0".
    while (left.size() > 1 && left.front() == QLatin1Char('0'))
        left = left.sliced(1);
    while (right.size() > 1 && right.front() == QLatin1Char('0'))
        right = right.sliced(1);
    // Without leading zeros the longer run is the larger number: "10" beats "9". Runs of equal
    // length order correctly as plain text.
    if (left.size() != right.size())
        return left.size() < right.size() ? -1 : 1;
    return left.compare(right);
}

qsizetype digitRunEnd(const QString &text, qsizetype start)
{
    qsizetype end = start;
    while (end < text.size() && isDigit(text.at(end)))
        ++end;
    return end;
}

// The order of preference for preferred(): a complete but unchecked kit outranks one that failed
// its check, and a failed one still outranks one with parts missing.
int rank(RecoveryKitState state)
{
    switch (state) {
    case RecoveryKitState::Verified:
        return 4;
    case RecoveryKitState::Unverified:
        return 3;
    case RecoveryKitState::FailedVerification:
        return 2;
    case RecoveryKitState::Incomplete:
        return 1;
    case RecoveryKitState::Unreadable:
        return 0;
    }
    return 0;
}

RecoveryKitFolderReport inspectFolder(const QString &directory, const QString &name, const ListFunction &names,
                                      const VerifyFunction &verified)
{
    const QString folder = QDir::cleanPath(directory + QLatin1Char('/') + name);
    const std::optional<QStringList> entries = names(folder);
    // A folder that cannot be listed is still reported, so it keeps its place in the list instead
    // of vanishing.
    if (!entries)
        return RecoveryKitFolderReport::make(name, folder, RecoveryKitState::Unreadable, false, false, false, {}, 0);

    const auto any = [&](const auto &test) { return std::any_of(entries->cbegin(), entries->cend(), test); };
    const bool hasGuide = any(RecoveryKitNaming::isGuide);
    const bool includesPatcher = any(RecoveryKitNaming::isPatcherPackage);
    const bool includesTessary = entries->contains(RecoveryKitNaming::app);
    QStringList missing;
    if (!entries->contains(RecoveryKitNaming::manifest))
        missing << QStringLiteral("checksum list");
    if (!hasGuide)
        missing << QStringLiteral("START HERE guide");
    if (!any(RecoveryKitNaming::isPlan))
        missing << QStringLiteral("offline plan");

    RecoveryKitFolderReport report = RecoveryKitFolderReport::make(
        name, folder, missing.isEmpty() ? RecoveryKitState::Unverified : RecoveryKitState::Incomplete, includesPatcher,
        includesTessary, hasGuide, missing, 0);
    // `verified` may be an empty function, and calling one would throw. When it answers nothing,
    // the report stays Unverified.
    if (missing.isEmpty() && verified) {
        if (const std::optional<OfflineKitIntegrity> integrity = verified(folder))
            report.apply(*integrity);
    }
    return report;
}

} // namespace

int compareNames(const QString &left, const QString &right)
{
    // The two positions move separately because equal numbers can differ in length: after "07" and
    // "7", i has advanced by two and j by one.
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < left.size() && j < right.size()) {
        if (isDigit(left.at(i)) && isDigit(right.at(j))) {
            const qsizetype leftEnd = digitRunEnd(left, i);
            const qsizetype rightEnd = digitRunEnd(right, j);
            // "Kit 9" sorts before "Kit 10" here, where a plain text comparison would put "10"
            // first. Equal values fall through to the rest of the names.
            if (const int order = compareNumbers(QStringView(left).sliced(i, leftEnd - i),
                                                 QStringView(right).sliced(j, rightEnd - j)))
                return order;
            i = leftEnd;
            j = rightEnd;
            continue;
        }
        const char32_t a = left.at(i).toCaseFolded().unicode();
        const char32_t b = right.at(j).toCaseFolded().unicode();
        if (a != b)
            return a < b ? -1 : 1;
        ++i;
        ++j;
    }
    // One name has run out with no difference found, so the one with text left sorts after: "Kit"
    // comes before "Kit 2".
    if (i < left.size())
        return 1;
    if (j < right.size())
        return -1;
    return 0;
}

std::optional<QList<RecoveryKitFolderReport>> kits(const QString &directory, const ListFunction &names,
                                                   const VerifyFunction &verified)
{
    const std::optional<QStringList> entries = names(directory);
    if (!entries)
        return std::nullopt;
    QStringList folders;
    std::copy_if(entries->cbegin(), entries->cend(), std::back_inserter(folders), RecoveryKitNaming::isKitFolder);
    // Names such as "Kit 7" and "kit 07" compare equal, and the stable sort leaves them in listing
    // order.
    std::stable_sort(folders.begin(), folders.end(),
                     [](const QString &left, const QString &right) { return compareNames(left, right) < 0; });
    // Must follow the sort, since it keeps the tail: of 18 folders, sliced(2) drops the two
    // smallest names. Dropped folders are neither listed nor verified.
    if (folders.size() > kMaximumKits)
        folders = folders.sliced(folders.size() - kMaximumKits);

    QList<RecoveryKitFolderReport> reports;
    reports.reserve(folders.size());
    for (const QString &name : std::as_const(folders))
        reports << inspectFolder(directory, name, names, verified);
    return reports;
}

std::optional<RecoveryKitFolderReport> preferred(const QList<RecoveryKitFolderReport> &kits,
                                                 const std::optional<QString> &modelId,
                                                 const std::optional<QString> &targetName)
{
    QList<RecoveryKitFolderReport> candidates;
    std::copy_if(kits.cbegin(), kits.cend(), std::back_inserter(candidates),
                 [&](const RecoveryKitFolderReport &kit) { return kit.matches(modelId, targetName) == true; });
    // With no match, every kit competes, so the result is empty only when `kits` is.
    if (candidates.isEmpty())
        candidates = kits;
    std::optional<RecoveryKitFolderReport> best;
    for (const RecoveryKitFolderReport &kit : std::as_const(candidates)) {
        // The >= lets a later kit replace an equal one: for Verified, Unverified, Verified the
        // third wins.
        if (!best || rank(kit.state) >= rank(best->state))
            best = kit;
    }
    return best;
}

std::optional<QStringList> directoryEntries(const QString &folder)
{
    const QDir directory(folder);
    // entryList() gives an empty list on failure too, so this test is what tells an unreadable
    // folder from an empty one.
    if (!directory.exists() || !directory.isReadable())
        return std::nullopt;
    return directory.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
}

} // namespace corbelan::RecoveryKitInspector

/*
 * Tests how the text printed by the softwareupdate tool becomes a list of offers and then a
 * status. parse() reads labels and offer lines; interpret() adds the exit status and the installed
 * version, filters and sorts the offers and picks a state and message; run() launches the tool and
 * goes the whole way. The tests follow that order, using short inline lines for single rules and
 * fixture files for complete listings. The check time is passed in, so results can be compared as
 * whole values.
 */
#include "system/MacOSUpdateCheck.h"

#include "TestPaths.h"
#include "testing/FixtureToolRunner.h"

#include <QFile>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

// A fixed time handed to interpret() and run(), which must come back unchanged as checkedAt.
const QDateTime kNow(QDate(2024, 4, 10), QTime(8, 0), Qt::UTC);
// The messages are compared exactly, including the curly apostrophes.
const QString kTimedOut = QStringLiteral("Software Update didn’t answer in time. Try again later.");
const QString kUnreachable =
    QStringLiteral("Software Update couldn’t reach Apple. Check the internet connection and try again.");
const QString kFailed = QStringLiteral("Software Update couldn’t check for updates right now.");

// A file that cannot be opened marks the test as failed and yields an empty text, so the later
// checks still run.
QString fixture(const QString &name)
{
    QFile file((TestPaths::fixturesDir() + QStringLiteral("/softwareupdate/")) + name);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

// The offer expected from a line with nothing but title and version: build, size and
// recommendation are unknown, and no restart is needed.
AvailableMacOSUpdate offer(const QString &title, const QString &version)
{
    return {title, version, std::nullopt, std::nullopt, std::nullopt, false};
}

// Ends in a newline so that lines can be joined directly. Both values go into a single arg() call,
// which replaces the markers in one pass, so a "%2" inside the title would be left alone.
QString offerLine(const QString &title, const QString &version)
{
    return QStringLiteral("\tTitle: %1, Version: %2, Size: 1KiB, Recommended: YES, Action: restart,\n")
        .arg(title, version);
}

TEST(MacOSUpdateCheckTest, ParsesTheListing)
{
    // Parsing keeps Safari; dropping what is not macOS happens later, in interpret(). Sizes are in
    // bytes, so 1234567 KiB becomes 1234567 * 1024 = 1264196608.
    const QList<AvailableMacOSUpdate> expected{
        {QStringLiteral("macOS Sonoma 14.4.1"), QStringLiteral("14.4.1"), QStringLiteral("23E224"), 1'264'196'608, true,
         true},
        {QStringLiteral("macOS Ventura 13.6.6"), QStringLiteral("13.6.6"), QStringLiteral("22G630"), 1'011'357'696,
         true, true},
        {QStringLiteral("macOS Sonoma 14.3"), QStringLiteral("14.3"), QStringLiteral("23D56"), std::nullopt, false,
         true},
        {QStringLiteral("Safari"), QStringLiteral("17.4.1"), std::nullopt, 153'612'288, true, false},
    };
    EXPECT_EQ(MacOSUpdateCheck::parse(fixture(QStringLiteral("list-updates.txt"))), expected);
}

// The build comes from the end of the label line before an offer, after a hyphen, if it looks like
// a build number. A later label replaces an earlier one, lines in between do not matter, and one
// label serves one offer: with two offer lines in a row the second has no build.
TEST(MacOSUpdateCheckTest, LabelRules)
{
    const QString line = offerLine(QStringLiteral("macOS Sonoma 14.4.1"), QStringLiteral("14.4.1"));
    const struct
    {
        QString output;
        // One entry per offer that survives parsing, so the length is checked along with the
        // builds. A row with a dropped offer line therefore still lists a single entry.
        QList<std::optional<QString>> builds;
    } cases[] = {
        {line, {std::nullopt}},
        {QStringLiteral("* Label: macOS Sonoma 14.4.1-23E224\n") + line, {QStringLiteral("23E224")}},
        {QStringLiteral("* Label: macOS Sonoma 14.4.1-23E224\nSoftware Update found\n") + line,
         {QStringLiteral("23E224")}},
        {QStringLiteral("* Label: macOS Sonoma 14.4.1-23E224\n") + line + line,
         {QStringLiteral("23E224"), std::nullopt}},
        {QStringLiteral("* Label: First-11A1\n* Label: Second-22B2\n") + line, {QStringLiteral("22B2")}},
        {QStringLiteral("* Label: macOS Sonoma 14.4.1\n") + line, {std::nullopt}},
        {QStringLiteral("* Label: macOS-Sonoma-14.4.1\n") + line, {std::nullopt}},
        {QStringLiteral("* Label: x-23E224b\n") + line, {QStringLiteral("23E224b")}},
        {QStringLiteral("* Label: x-23E224B\n") + line, {std::nullopt}},
        {QStringLiteral("* Label: x-23E123456\n") + line, {std::nullopt}},
        // A dropped offer line still uses up the label.
        {QStringLiteral("* Label: x-23E224\nTitle: macOS, Version: 1.2.3.4.5\n") + line, {std::nullopt}},
    };
    for (const auto &entry : cases) {
        QList<std::optional<QString>> builds;
        for (const AvailableMacOSUpdate &update : MacOSUpdateCheck::parse(entry.output))
            builds.append(update.build);
        EXPECT_EQ(builds, entry.builds) << entry.output.toStdString();
    }
}

// A line that breaks a rule is dropped whole. Versions may have up to four parts and a lower-case
// letter in brackets; keys are case-sensitive, and when a key is repeated the last value wins, so
// 14.5 replaces 14.4.
TEST(MacOSUpdateCheckTest, OfferLineRules)
{
    // "macOS " and 114 more characters make 120, the longest title accepted; the row that adds a
    // "y" reaches 121 and is dropped.
    const QString longTitle = QStringLiteral("macOS ") + QString(114, QLatin1Char('x'));
    const struct
    {
        QString line;
        std::optional<AvailableMacOSUpdate> update;
    } cases[] = {
        {QStringLiteral("Title: macOS, Version: 13.3.1 (a)"),
         offer(QStringLiteral("macOS"), QStringLiteral("13.3.1 (a)"))},
        {QStringLiteral("Title: macOS, Version: 14.4"), offer(QStringLiteral("macOS"), QStringLiteral("14.4"))},
        {QStringLiteral("Title: macOS, Version: 1.2.3.4"), offer(QStringLiteral("macOS"), QStringLiteral("1.2.3.4"))},
        {QStringLiteral("Title: macOS, Version: 1.2.3.4.5"), std::nullopt},
        {QStringLiteral("Title: macOS, Version: 1000.1"), std::nullopt},
        {QStringLiteral("Title: macOS, Version: 14.4 (A)"), std::nullopt},
        {QStringLiteral("Title: macOS, Size: 1KiB"), std::nullopt},
        {QStringLiteral("Title: , Version: 14.4"), std::nullopt},
        {QStringLiteral("Title: ") + longTitle + QStringLiteral(", Version: 14.4"),
         offer(longTitle, QStringLiteral("14.4"))},
        {QStringLiteral("Title: ") + longTitle + QStringLiteral("y, Version: 14.4"), std::nullopt},
        {QStringLiteral("Title: macOS, Version: 14.4, Version: 14.5"),
         offer(QStringLiteral("macOS"), QStringLiteral("14.5"))},
        {QStringLiteral("title: macOS, Version: 14.4"), std::nullopt},
    };
    for (const auto &entry : cases) {
        const auto updates = MacOSUpdateCheck::parse(entry.line);
        if (entry.update)
            EXPECT_EQ(updates, QList<AvailableMacOSUpdate>{*entry.update}) << entry.line.toStdString();
        else
            EXPECT_TRUE(updates.isEmpty()) << entry.line.toStdString();
    }
}

// Unlike a bad title or version, an unusable size, recommendation or action does not drop the
// offer; the value is just left unknown or false. A size of 0 counts as unknown, and so does one
// with a space before the unit. "restart" is found in any letter case and also inside
// "restart-later".
TEST(MacOSUpdateCheckTest, SizeRecommendationAndRestartRules)
{
    const struct
    {
        const char *pieces;
        // The largest accepted count is 9007199254740990, giving 9223372036854773760 bytes. The
        // next count is refused although its product, 9223372036854774784, would still fit a
        // qint64, so the limit applies to the KiB count.
        std::optional<qint64> size;
        std::optional<bool> recommended;
        bool restart;
    } cases[] = {
        {"Size: 1234567KiB, Recommended: YES, Action: restart,", 1'264'196'608, true, true},
        {"Size: 0KiB, Recommended: no", std::nullopt, false, false},
        {"Size: 12 KiB, Recommended: Yes", std::nullopt, true, false},
        {"Size: 12", std::nullopt, std::nullopt, false},
        {"Size: KiB", std::nullopt, std::nullopt, false},
        {"Size: 9007199254740990KiB", 9'223'372'036'854'773'760, std::nullopt, false},
        {"Size: 9007199254740991KiB", std::nullopt, std::nullopt, false},
        {"Action: restart-later", std::nullopt, std::nullopt, true},
        {"Action: RESTART", std::nullopt, std::nullopt, true},
        {"Action: shut down", std::nullopt, std::nullopt, false},
    };
    for (const auto &entry : cases) {
        // The valid start guarantees an offer, which leaves the pieces as the subject of the test.
        const QString line = QStringLiteral("Title: macOS Sonoma, Version: 14.4, ") + QString::fromUtf8(entry.pieces);
        const auto updates = MacOSUpdateCheck::parse(line);
        // Has to stop the test on failure, because first() must not be called on an empty list.
        ASSERT_EQ(updates.size(), 1) << entry.pieces;
        EXPECT_EQ(updates.first().sizeBytes, entry.size) << entry.pieces;
        EXPECT_EQ(updates.first().recommended, entry.recommended) << entry.pieces;
        EXPECT_EQ(updates.first().needsRestart, entry.restart) << entry.pieces;
    }
}

TEST(MacOSUpdateCheckTest, ReadsOnlyTheFirstFourHundredLines)
{
    QString output;
    // Each round adds a text line and a blank one. That makes 798 lines, yet the next offer must
    // still be read as number 400, so blank lines do not count towards the limit. The offer after
    // it is number 401 and is ignored.
    for (int line = 1; line <= 399; ++line)
        output += QStringLiteral("Finding available software\n\n");
    output += offerLine(QStringLiteral("macOS Four Hundred"), QStringLiteral("14.4"));
    output += offerLine(QStringLiteral("macOS Four Hundred One"), QStringLiteral("14.5"));
    const auto updates = MacOSUpdateCheck::parse(output);
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates.first().title, QStringLiteral("macOS Four Hundred"));
}

// Offers that are not newer than the installed version are dropped. Those with the same major
// number come first, and each group runs from newest to oldest. With 14.9 installed, the result is
// 14.10, 14.9.1, 15.1, 15.0: parts compare as numbers, so 14.10 is above 14.9.1. Without an
// installed version nothing is filtered out and the newest comes first.
TEST(MacOSUpdateCheckTest, KeepsNewerMacOSUpdatesSameMajorFirst)
{
    const struct
    {
        std::optional<QString> installed;
        QStringList offered;
        QStringList kept;
    } cases[] = {
        {QStringLiteral("14.4"), {"14.4.1", "14.3"}, {"14.4.1"}},
        {QStringLiteral("13.6.5"), {"14.4.1", "13.6.6"}, {"13.6.6", "14.4.1"}},
        {QStringLiteral("14.9"), {"14.10", "15.1", "14.9.1", "15.0"}, {"14.10", "14.9.1", "15.1", "15.0"}},
        {std::nullopt, {"13.6.6", "14.4.1", "12.7.4"}, {"14.4.1", "13.6.6", "12.7.4"}},
        {QString(), {"13.6.6", "14.4.1"}, {"14.4.1", "13.6.6"}},
        {QStringLiteral("14.4.1"), {"14.4.1"}, {}},
    };
    for (const auto &entry : cases) {
        QString output;
        for (const QString &version : entry.offered)
            output += offerLine(QStringLiteral("macOS ") + version, version);
        // Its version is higher than every macOS version in the table, so comparing versions alone
        // would let it through; it must be dropped for not being macOS.
        output += offerLine(QStringLiteral("Safari"), QStringLiteral("99.0"));
        const auto status = MacOSUpdateCheck::interpret(output, {}, 0, entry.installed, QStringLiteral("23E214"), kNow);
        QStringList kept;
        for (const AvailableMacOSUpdate &update : status.updates)
            kept.append(update.version);
        EXPECT_EQ(kept, entry.kept) << entry.installed.value_or(QStringLiteral("<none>")).toStdString();
        // The state follows from the filtered list: offers that are all too old give UpToDate, not
        // UpdateAvailable.
        EXPECT_EQ(status.state, entry.kept.isEmpty() ? MacOSUpdateStatus::State::UpToDate
                                                     : MacOSUpdateStatus::State::UpdateAvailable);
        EXPECT_EQ(status.message, std::nullopt);
        EXPECT_EQ(status.checkedAt, kNow);
        EXPECT_EQ(status.installedVersion, entry.installed);
        EXPECT_EQ(status.installedBuild, QStringLiteral("23E214"));
    }
}

// A timeout has its own message whatever the tool printed before. Otherwise a hint of a connection
// problem, on either stream and in any letter case, gives the unreachable message; the remaining
// failures, including a cancelled or unlaunched tool, share the general one.
TEST(MacOSUpdateCheckTest, FailuresGiveTheirMessages)
{
    const struct
    {
        qint32 status;
        QString output;
        QString error;
        QString message;
    } cases[] = {
        {CommandResult::kTimedOut, QStringLiteral("The network is slow"), {}, kTimedOut},
        {1, fixture(QStringLiteral("list-offline-output.txt")), fixture(QStringLiteral("list-offline-error.txt")),
         kUnreachable},
        {1, QStringLiteral("Could not CONNECT"), {}, kUnreachable},
        {1, {}, QStringLiteral("No Internet"), kUnreachable},
        {1, {}, QStringLiteral("Unknown error"), kFailed},
        {CommandResult::kLaunchFailed, {}, QStringLiteral("launch failed"), kFailed},
        {CommandResult::kCancelled, {}, {}, kFailed},
    };
    for (const auto &entry : cases) {
        const auto status = MacOSUpdateCheck::interpret(entry.output, entry.error, entry.status, QStringLiteral("14.4"),
                                                        std::nullopt, kNow);
        // Compares the whole status, so a failure must also keep the time and installed version
        // and carry no updates. The parentheses around the braced value keep its commas from being
        // read as macro arguments.
        EXPECT_EQ(
            status,
            (MacOSUpdateStatus{
                MacOSUpdateStatus::State::Unavailable, kNow, QStringLiteral("14.4"), std::nullopt, {}, entry.message}))
            << entry.status << " " << entry.error.toStdString();
    }
}

TEST(MacOSUpdateCheckTest, RunAsksSoftwareUpdateForItsList)
{
    FixtureToolRunner runner;
    // The key is the exact command line that run() has to launch.
    runner.responses.insert(QStringLiteral("/usr/sbin/softwareupdate --list"),
                            {0, fixture(QStringLiteral("list-updates.txt")).toUtf8(), {}});
    auto status = MacOSUpdateCheck::run(runner, QStringLiteral("13.6.5"), QStringLiteral("22G621"), kNow);
    EXPECT_EQ(status.state, MacOSUpdateStatus::State::UpdateAvailable);
    // Safari is dropped from the four listed offers. This check must end the test on failure,
    // because at() below needs valid positions.
    ASSERT_EQ(status.updates.size(), 3);
    EXPECT_EQ(status.updates.at(0).version, QStringLiteral("13.6.6"));
    EXPECT_EQ(status.updates.at(1).version, QStringLiteral("14.4.1"));
    EXPECT_EQ(status.updates.at(2).version, QStringLiteral("14.3"));

    // Uses the same key, so the second run gets this answer in place of the first. The status is
    // 0, and text handed over on the error stream must not turn the result into a failure.
    runner.responses.insert(
        QStringLiteral("/usr/sbin/softwareupdate --list"),
        {0, fixture(QStringLiteral("list-none-output.txt")).toUtf8(), fixture(QStringLiteral("list-none-error.txt"))});
    status = MacOSUpdateCheck::run(runner, QStringLiteral("14.4.1"), QStringLiteral("23E224"), kNow);
    EXPECT_EQ(status.state, MacOSUpdateStatus::State::UpToDate);
    EXPECT_TRUE(status.updates.isEmpty());

    // A runner without any answers must lead to Unavailable and not to UpToDate, since an empty
    // list from a failed check says nothing about updates.
    status = MacOSUpdateCheck::run(FixtureToolRunner(), std::nullopt, std::nullopt, kNow);
    EXPECT_EQ(status.state, MacOSUpdateStatus::State::Unavailable);
    EXPECT_EQ(status.message, kFailed);
}

} // namespace
} // namespace corbelan

/*
 * Exercises TimeMachineScanner against canned sources: three tmutil answers, the contents of the
 * preferences file and a fixed clock. Most tests pass through readFrom(), which wires those into a
 * scanner and returns the TimeMachineStatus, so a case is described by what each source says and
 * what status should come out. The remaining tests call parseSnapshotDates() and readFile()
 * directly, the latter on real temporary files, and the last one reads the actual system.
 */
#include "system/TimeMachineScanner.h"

#include "TestPaths.h"
#include "core/TestPrinters.h"
#include "process/ProcessToolRunner.h"
#include "testing/FixtureToolRunner.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace corbelan;

namespace {

using State = TimeMachineStatus::State;
using Freshness = TimeMachineStatus::Freshness;
using Kind = TimeMachineDestination::Kind;

// These identifiers must match the ones in the plist fixtures, since expected destinations are
// compared as whole values.
const QString kLocal = QStringLiteral("5A1D2E3F-0B4C-4D5E-8F60-718293A4B5C6");
const QString kNas = QStringLiteral("9E8D7C6B-5A49-4837-A625-1403F2E1D0C9");
const QString kCloud = QStringLiteral("ABCDEF01-2345-4678-9ABC-DEF012345678");

// The limitation texts are compared character for character, curly apostrophes included, so a
// change of wording in the scanner has to be repeated here.
const QString kPermission =
    QStringLiteral("macOS didn’t allow Tessary to read Time Machine’s backup history, so the last backup date "
                   "is unavailable.");
const QString kNoHistory = QStringLiteral("Time Machine’s backup history isn’t available on this Mac.");
const QString kUnreadable = QStringLiteral("Time Machine’s backup history couldn’t be read.");
const QString kUnavailable = QStringLiteral("Time Machine information isn’t available right now.");

// Serves both as the scanner's clock and as the moment freshness is judged from, so results don't
// depend on when the tests run. A backup at 08:15 that day counts as recent, one from November
// 2023 as stale.
const QDateTime kNow = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

QDateTime utc(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

// tmutil prints snapshot dates in the Mac's own time zone.
QDateTime local(int year, int month, int day, int hour, int minute, int second)
{
    // Going through Qt::LocalTime makes the expected instant depend on the time zone of the
    // machine running the test, just as the scanned one does. A fixed UTC value would match only
    // where local time is UTC.
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime).toUTC();
}

// A missing fixture is recorded with ADD_FAILURE because FAIL() can't be used in a function that
// returns a value; the caller then gets empty bytes. The parameter tables below also call this
// while gtest is building its list of tests, before any test body runs.
QByteArray fixture(const QString &relative)
{
    QFile file((TestPaths::fixturesDir() + QStringLiteral("/")) + relative);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << relative.toStdString();
    return file.readAll();
}

CommandResult answered(const char *tmutilFixture)
{
    return {0, fixture(QStringLiteral("tmutil/") + QString::fromUtf8(tmutilFixture)), {}};
}

CommandResult failed(qint32 status, const QByteArray &output, const char *error)
{
    return {status, output, QString::fromUtf8(error)};
}

// The bytes become the successful side of a FileReadResult. The other side is a FileReadFailure,
// such as kFileMissing.
FileReadResult preferences(const char *name)
{
    return fixture(QStringLiteral("timemachine-preferences/") + QString::fromUtf8(name));
}

// Although tmutil exits with 1 here, this counts as an answer: the scanner recognizes the message
// and reports NotConfigured, not Unavailable.
const CommandResult kNoDestinations = failed(1, {}, "tmutil: No destinations configured.\n");
const CommandResult kLaunchFailed = failed(CommandResult::kLaunchFailed, {}, "No such file");
// The second member is the system's error number; 2 is ENOENT, which readFile() is expected to
// report for a missing file further down.
const FileReadResult kFileMissing = FileReadFailure{FileReadFailure::kNoSuchFile, 2};

// What tmutil and the preferences file answer on one Mac.
struct Sources
{
    // Each default is a failure, so a plain Sources{} stands for a Mac where nothing answers. The
    // brace lists below rely on this member order: listing, status, snapshots, preferences.
    CommandResult listing = kLaunchFailed;
    CommandResult status = kLaunchFailed;
    CommandResult snapshots = kLaunchFailed;
    FileReadResult preferences = kFileMissing;
};

// Runs one scan over the given sources. The keys are the exact command lines, so a changed tmutil
// argument in the scanner needs the same change here.
TimeMachineStatus readFrom(const Sources &sources)
{
    auto tools = std::make_shared<FixtureToolRunner>();
    tools->responses.insert(QStringLiteral("/usr/bin/tmutil destinationinfo -X"), sources.listing);
    tools->responses.insert(QStringLiteral("/usr/bin/tmutil status -X"), sources.status);
    tools->responses.insert(QStringLiteral("/usr/bin/tmutil listlocalsnapshotdates /"), sources.snapshots);
    // The file result is copied into the reader function and the clock is fixed, so the scan
    // touches neither the disk nor the real time.
    const TimeMachineScanner scanner(
        tools, [file = sources.preferences] { return file; }, [] { return kNow; });
    return scanner.read();
}

// One combination of sources and the status expected from it. Mind the similar names: sources is
// the input, while source is the expected word for where the information came from: "preferences",
// "tmutil" or "none".
struct ReadingCase
{
    const char *name;
    Sources sources;
    State state;
    const char *source;
    std::optional<QString> limitation;
    Freshness freshness;
};

void PrintTo(const ReadingCase &row, std::ostream *out)
{
    *out << row.name;
}

class TimeMachineReadingTest : public ::testing::TestWithParam<ReadingCase>
{
};

TEST_P(TimeMachineReadingTest, CombinesTmutilAndThePreferences)
{
    const ReadingCase &row = GetParam();
    const TimeMachineStatus status = readFrom(row.sources);
    EXPECT_EQ(status.state, row.state);
    EXPECT_EQ(status.source, QString::fromUtf8(row.source));
    EXPECT_EQ(status.limitation, row.limitation);
    EXPECT_EQ(status.freshness(kNow), row.freshness);
    EXPECT_EQ(status.checkedAt, kNow);
}

// Built by a function instead of inside the macro, so that the rows can share the one-disk listing
// and the denied() helper.
std::vector<ReadingCase> readingCases()
{
    const CommandResult oneLocal = answered("destinationinfo-one-local.plist");
    // The listing still answers while the preferences can't be read, so these rows show that
    // destinations stay known and just the history is lost.
    const auto denied = [&](FileReadFailure failure) {
        return Sources{oneLocal, kLaunchFailed, kLaunchFailed, failure};
    };
    // Readable preferences give the source "preferences" and no limitation, even if the listing
    // timed out. Without them, a listing with a disk gives Configured from "tmutil" and unknown
    // freshness, and a listing without any gives NotConfigured, source "none" and freshness Never.
    // The "no destinations configured" message is matched regardless of case across output and
    // error text joined together: "tmutil: No " plus "destinations configured." counts. A
    // different failure message leaves the state Unavailable. Error numbers 13 (EACCES) and 1
    // (EPERM) are read as a refused permission even when the failure kind is the general one.
    return {
        {"history_readable_nothing_set_up",
         {kNoDestinations, kLaunchFailed, kLaunchFailed, preferences("no-destinations.plist")},
         State::NotConfigured,
         "preferences",
         std::nullopt,
         Freshness::Never},
        {"denied_no_permission_257", denied({FileReadFailure::kNoPermission, std::nullopt}), State::Configured,
         "tmutil", kPermission, Freshness::Unknown},
        {"denied_underlying_13", denied({FileReadFailure::kOtherFailure, 13}), State::Configured, "tmutil", kPermission,
         Freshness::Unknown},
        {"denied_underlying_1", denied({FileReadFailure::kOtherFailure, 1}), State::Configured, "tmutil", kPermission,
         Freshness::Unknown},
        {"history_missing_listing_fails",
         {failed(1, "Error: ", "Operation not permitted"), kLaunchFailed, kLaunchFailed, kFileMissing},
         State::Unavailable,
         "none",
         kUnavailable,
         Freshness::Unknown},
        {"history_missing_no_destinations_in_capitals",
         {failed(1, "NO DESTINATIONS", " CONFIGURED"), kLaunchFailed, kLaunchFailed, kFileMissing},
         State::NotConfigured,
         "none",
         kNoHistory,
         Freshness::Never},
        {"no_destinations_read_across_output_then_error",
         {failed(1, "tmutil: No ", "destinations configured."), kLaunchFailed, kLaunchFailed, kFileMissing},
         State::NotConfigured,
         "none",
         kNoHistory,
         Freshness::Never},
        {"history_not_a_property_list",
         {oneLocal, kLaunchFailed, kLaunchFailed, QByteArray("AutoBackup = 1;")},
         State::Configured,
         "tmutil",
         kUnreadable,
         Freshness::Unknown},
        {"history_not_a_dictionary",
         {oneLocal, kLaunchFailed, kLaunchFailed, preferences("top-level-array.plist")},
         State::Configured,
         "tmutil",
         kUnreadable,
         Freshness::Unknown},
        {"history_readable_listing_timed_out",
         {failed(CommandResult::kTimedOut, {}, "timed out"), kLaunchFailed, kLaunchFailed,
          preferences("one-destination.plist")},
         State::Configured,
         "preferences",
         std::nullopt,
         Freshness::Recent},
        {"listing_answered_without_destinations",
         {{0, "<plist><dict/></plist>", {}}, kLaunchFailed, kLaunchFailed, kFileMissing},
         State::NotConfigured,
         "none",
         kNoHistory,
         Freshness::Never},
        {"nothing_answers", Sources{}, State::Unavailable, "none", kUnavailable, Freshness::Unknown},
    };
}

INSTANTIATE_TEST_SUITE_P(Sources, TimeMachineReadingTest, ::testing::ValuesIn(readingCases()),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(TimeMachineScannerTest, ReadsACompleteRunningBackup)
{
    const TimeMachineStatus status =
        readFrom({answered("destinationinfo-one-local.plist"), answered("status-running.plist"),
                  answered("listlocalsnapshotdates.txt"), preferences("one-destination.plist")});

    // The whole status is compared, so a field not set here, such as the limitation, must come out
    // of the scan unset as well.
    TimeMachineStatus expected;
    expected.checkedAt = kNow;
    expected.state = State::Running;
    expected.destinations = {TimeMachineDestination{kLocal, QStringLiteral("Backup Drive"), Kind::Local,
                                                    QStringLiteral("/Volumes/Backup Drive"), std::nullopt,
                                                    utc(2024, 5, 1, 8, 15), true, 500107862016, true}};
    expected.lastBackup = utc(2024, 5, 1, 8, 15);
    // The attempt is later than the last completed backup, yet it isn't a failed one: a later
    // attempt alone doesn't set the flag.
    expected.lastAttempt = utc(2024, 5, 1, 9, 30);
    expected.lastAttemptFailed = false;
    expected.automaticBackups = true;
    expected.runningPhase = QStringLiteral("Copying");
    expected.runningPercent = 0.25;
    expected.localSnapshotCount = 3;
    expected.latestLocalSnapshot = local(2024, 5, 1, 10, 30, 15);
    expected.source = QStringLiteral("preferences");
    EXPECT_EQ(status, expected);
    EXPECT_EQ(status.freshness(kNow), Freshness::Recent);
    EXPECT_EQ(status.currentDestination(), expected.destinations.first());
}

TEST(TimeMachineScannerTest, HistoryOfVanishedAndRepeatedDestinations)
{
    const TimeMachineStatus status =
        readFrom({answered("destinationinfo-two-both-last.plist"), answered("status-idle.plist"), kLaunchFailed,
                  preferences("vanished-and-repeated.plist")});

    // Without LastDestinationID only the first listing entry marked last is current; the entry
    // without an identifier is dropped, and the later preferences entry for the local disk
    // (no encryption state, no free space) replaces the earlier one.
    const QList<TimeMachineDestination> expectedDestinations{
        {kNas, std::nullopt, Kind::Network, std::nullopt, QStringLiteral("nas.local"), std::nullopt, std::nullopt,
         std::nullopt, true},
        {kLocal, QStringLiteral("Backup Drive"), Kind::Local, QStringLiteral("/Volumes/Backup Drive"), std::nullopt,
         std::nullopt, std::nullopt, std::nullopt, false},
        {kCloud, std::nullopt, Kind::Unknown, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
         false},
    };
    // Order counts in this comparison. None of these destinations has a backup date, although the
    // status as a whole has one below, so the overall date can't be worked out from this list
    // alone.
    EXPECT_EQ(status.destinations, expectedDestinations);
    // The state is Configured and not Running because the status answer is idle, which also leaves
    // the phase and percentage absent.
    EXPECT_EQ(status.state, State::Configured);
    // Only the retired disk has snapshot dates; the entry without an identifier is ignored.
    EXPECT_EQ(status.lastBackup, utc(2023, 11, 2, 18, 0));
    EXPECT_EQ(status.lastAttempt, utc(2024, 2, 1, 7, 0));
    EXPECT_EQ(status.lastAttemptFailed, std::nullopt);
    EXPECT_EQ(status.automaticBackups, false);
    EXPECT_EQ(status.runningPhase, std::nullopt);
    EXPECT_EQ(status.runningPercent, std::nullopt);
    // The snapshot command couldn't be launched, so the count is unknown. Zero would claim that
    // there are no snapshots.
    EXPECT_EQ(status.localSnapshotCount, std::nullopt);
    EXPECT_EQ(status.latestLocalSnapshot, std::nullopt);
    EXPECT_EQ(status.freshness(kNow), Freshness::Stale);
}

TEST(TimeMachineScannerTest, LaterPreferencesEntryDecidesTheLastAttempt)
{
    // The preferences are the same as in the test above, where the failure flag stayed absent.
    // Here the listing makes the local disk the current one, and its entries decide the flag.
    const TimeMachineStatus status = readFrom({answered("destinationinfo-one-local.plist"), kLaunchFailed,
                                               kLaunchFailed, preferences("vanished-and-repeated.plist")});
    EXPECT_EQ(status.lastAttemptFailed, true);
    // Other disks recorded in the preferences add no destinations to an answered listing.
    // Asserting the size also stops the test before first() is called on an empty list.
    ASSERT_EQ(status.destinations.size(), 1);
    EXPECT_TRUE(status.destinations.first().isCurrent);
}

TEST(TimeMachineScannerTest, ValuesOfUnexpectedTypesAreMissing)
{
    // A value of the wrong type must read as nullopt, without turning the whole file into an
    // unreadable one; the destination from the listing is kept.
    const TimeMachineStatus status = readFrom(
        {answered("destinationinfo-one-local.plist"), kLaunchFailed, kLaunchFailed, preferences("wrong-types.plist")});
    ASSERT_EQ(status.destinations.size(), 1);
    const TimeMachineDestination &destination = status.destinations.first();
    EXPECT_TRUE(destination.isCurrent); // the text-less LastDestinationID falls back to tmutil
    EXPECT_EQ(destination.encrypted, std::nullopt);
    EXPECT_EQ(destination.bytesAvailable, std::nullopt);
    EXPECT_EQ(destination.lastBackup, std::nullopt);
    EXPECT_EQ(status.lastAttempt, std::nullopt);
    EXPECT_EQ(status.lastAttemptFailed, std::nullopt);
    EXPECT_EQ(status.automaticBackups, std::nullopt);
    EXPECT_EQ(status.state, State::Configured);
    // Never, not Unknown: the preferences could be read and hold no usable backup date. In
    // readingCases() a disk whose history can't be read gives Unknown instead.
    EXPECT_EQ(status.freshness(kNow), Freshness::Never);
}

// One answer to "tmutil status" and the progress expected from it. The listing is fixed to one
// local disk by the test body, so without a running backup the state falls back to Configured.
struct BackupCase
{
    const char *name;
    CommandResult statusRun;
    FileReadResult preferences;
    State state;
    std::optional<QString> phase;
    std::optional<double> percent;
};

void PrintTo(const BackupCase &row, std::ostream *out)
{
    *out << row.name;
}

class TimeMachineRunningBackupTest : public ::testing::TestWithParam<BackupCase>
{
};

TEST_P(TimeMachineRunningBackupTest, ShowsProgressOnlyWhileRunning)
{
    const BackupCase &row = GetParam();
    const TimeMachineStatus status =
        readFrom({answered("destinationinfo-one-local.plist"), row.statusRun, kLaunchFailed, row.preferences});
    EXPECT_EQ(status.state, row.state);
    EXPECT_EQ(status.runningPhase, row.phase);
    EXPECT_EQ(status.runningPercent, row.percent);
}

// Running, phase and percentage are decided separately. A percentage of minus one or infinity is
// dropped while the state stays Running, and a missing phase doesn't matter either. If the status
// command fails or prints something that isn't a property list, the backup is taken as not running
// and the state stays Configured.
INSTANTIATE_TEST_SUITE_P(
    StatusRuns, TimeMachineRunningBackupTest,
    ::testing::Values(BackupCase{"running_quarter", answered("status-running.plist"), kFileMissing, State::Running,
                                 QStringLiteral("Copying"), 0.25},
                      BackupCase{"percent_minus_one", answered("status-running-percent-unknown.plist"), kFileMissing,
                                 State::Running, QStringLiteral("ThinningPreBackup"), std::nullopt},
                      BackupCase{"not_running", answered("status-idle.plist"), kFileMissing, State::Configured,
                                 std::nullopt, std::nullopt},
                      BackupCase{"status_run_failed", failed(1, {}, "tmutil: error"), kFileMissing, State::Configured,
                                 std::nullopt, std::nullopt},
                      BackupCase{"status_not_a_plist", CommandResult{0, "Backup session status: {}", {}}, kFileMissing,
                                 State::Configured, std::nullopt, std::nullopt},
                      BackupCase{"percent_not_finite",
                                 CommandResult{0,
                                               "<plist><dict><key>Running</key><integer>1</integer>"
                                               "<key>Percent</key><real>inf</real></dict></plist>",
                                               {}},
                                 kFileMissing, State::Running, std::nullopt, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(TimeMachineScannerTest, RunningBackupWithNothingConfiguredStaysNotConfigured)
{
    const TimeMachineStatus status = readFrom(
        {kNoDestinations, answered("status-running.plist"), kLaunchFailed, preferences("no-destinations.plist")});
    // Having no destination takes precedence over a running backup when the state is chosen. The
    // progress is still passed on, so callers can't infer Running from a percentage being present.
    EXPECT_EQ(status.state, State::NotConfigured);
    EXPECT_EQ(status.runningPercent, 0.25);
}

TEST(TimeMachineScannerTest, CountsLocalSnapshotsOnlyWhenTheListingAnswers)
{
    const TimeMachineStatus listed =
        readFrom({kNoDestinations, kLaunchFailed, answered("listlocalsnapshotdates.txt"), kFileMissing});
    EXPECT_EQ(listed.localSnapshotCount, 3);
    EXPECT_EQ(listed.latestLocalSnapshot, local(2024, 5, 1, 10, 30, 15));

    // A listing that succeeds with just its heading is a real answer: zero snapshots and no latest
    // date.
    const TimeMachineStatus headingOnly =
        readFrom({kNoDestinations, kLaunchFailed, answered("listlocalsnapshotdates-heading-only.txt"), kFileMissing});
    EXPECT_EQ(headingOnly.localSnapshotCount, 0);
    EXPECT_EQ(headingOnly.latestLocalSnapshot, std::nullopt);

    // The same text that gave three snapshots above, but with exit status 1. The output of a
    // failed command must not be counted, however good it looks.
    const CommandResult failedListing{1, fixture(QStringLiteral("tmutil/listlocalsnapshotdates.txt")), {}};
    const TimeMachineStatus failedRun = readFrom({kNoDestinations, kLaunchFailed, failedListing, kFileMissing});
    EXPECT_EQ(failedRun.localSnapshotCount, std::nullopt);
    EXPECT_EQ(failedRun.latestLocalSnapshot, std::nullopt);
}

TEST(TimeMachineScannerTest, SnapshotDatesKeepTheListingsOrderAndSkipOtherLines)
{
    // The second date is earlier than the first, which shows that the parser keeps the order of
    // the lines and doesn't sort.
    const QList<QDateTime> expected{local(2024, 5, 1, 9, 30, 12), local(2024, 4, 30, 22, 15, 0),
                                    local(2024, 5, 1, 10, 30, 15)};
    EXPECT_EQ(TimeMachineScanner::parseSnapshotDates(
                  QString::fromUtf8(fixture(QStringLiteral("tmutil/listlocalsnapshotdates.txt")))),
              expected);
    // Lines may end in "\r\n" or a lone "\r". The middle entry, 2024-05-01-0930, has no seconds
    // and is skipped, while 2024-05-01-093012 reads as 09:30:12 local time.
    EXPECT_EQ(TimeMachineScanner::parseSnapshotDates(
                  QStringLiteral("2024-05-01-093012\r\n2024-05-01-0930\r2024-05-01-103015")),
              (QList<QDateTime>{local(2024, 5, 1, 9, 30, 12), local(2024, 5, 1, 10, 30, 15)}));
}

TEST(TimeMachineScannerTest, ReadingAFileGivesItsBytesOrWhyNot)
{
    const QTemporaryDir folder;
    EXPECT_EQ(TimeMachineScanner::readFile(folder.filePath(QStringLiteral("none"))),
              FileReadResult(FileReadFailure{FileReadFailure::kNoSuchFile, ENOENT}));
    // A missing parent folder gives the same result as a missing file in an existing one.
    EXPECT_EQ(TimeMachineScanner::readFile(folder.filePath(QStringLiteral("none/prefs.plist"))),
              FileReadResult(FileReadFailure{FileReadFailure::kNoSuchFile, ENOENT}));
    // A folder exists but can't be read as a file, so it must not be reported as missing; the
    // error number tells the cases apart.
    EXPECT_EQ(TimeMachineScanner::readFile(folder.path()),
              FileReadResult(FileReadFailure{FileReadFailure::kOtherFailure, EISDIR}));

    const QString path = folder.filePath(QStringLiteral("prefs.plist"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<plist/>");
    // QFile buffers what is written, so the file has to be closed before readFile() can be sure to
    // see the bytes.
    file.close();
    EXPECT_EQ(TimeMachineScanner::readFile(path), FileReadResult(QByteArray("<plist/>")));
}

// A string or key holding NUL once aborted the whole process inside libplist; now such output
// reads like any other that is not a property list.
TEST(TimeMachineScannerTest, PropertyListsHoldingNulReadAsUnreadable)
{
    // Plain text stands in for output that can't be parsed. Each comparison below swaps it for the
    // NUL-holding bytes in one source and keeps the other sources good, so a difference in any
    // field of the status would come from that source. The listing, the status and the preferences
    // take their turn, with XML and binary property lists.
    const QByteArray garbage("not a property list");
    for (const char *name : {"plist/nul-in-string.plist", "plist/nul-in-key.plist", "plist/nul-in-key.bplist"}) {
        const QByteArray nul = fixture(QString::fromUtf8(name));
        const CommandResult status = answered("status-running.plist");
        EXPECT_EQ(readFrom({{0, nul, {}}, status, kLaunchFailed, preferences("one-destination.plist")}),
                  readFrom({{0, garbage, {}}, status, kLaunchFailed, preferences("one-destination.plist")}))
            << name;
        const CommandResult listing = answered("destinationinfo-one-local.plist");
        EXPECT_EQ(readFrom({listing, {0, nul, {}}, kLaunchFailed, preferences("one-destination.plist")}),
                  readFrom({listing, {0, garbage, {}}, kLaunchFailed, preferences("one-destination.plist")}))
            << name;
        EXPECT_EQ(readFrom({listing, status, kLaunchFailed, nul}), readFrom({listing, status, kLaunchFailed, garbage}))
            << name;
    }
}

TEST(TimeMachineScannerTest, ReadingAFifoReturnsAFailure)
{
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("prefs.plist"));
    // A named pipe without a writer blocks an ordinary open for reading, so a reader that didn't
    // guard against it would hang this test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_EQ(TimeMachineScanner::readFile(path),
              FileReadResult(FileReadFailure{FileReadFailure::kOtherFailure, EINVAL}));
}

TEST(TimeMachineScannerTest, ReadingAFileWithoutPermissionIsDenied)
{
    // Permission bits don't stop root, so the read would succeed and the expectation below would
    // be wrong.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser reads any file";
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("prefs.plist"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // An empty set of permissions clears every mode bit, for the owner too. The file still exists,
    // so the result must be a refusal and not a missing file.
    ASSERT_TRUE(file.setPermissions(QFileDevice::Permissions()));
    EXPECT_EQ(TimeMachineScanner::readFile(path),
              FileReadResult(FileReadFailure{FileReadFailure::kNoPermission, EACCES}));
}

// This machine has no tmutil and no Time Machine preferences.
TEST(TimeMachineScannerTest, RealReadingOnThisSystemIsUnavailable)
{
#if defined(__APPLE__)
    // Returns from the test at run time; the rest is still compiled on a Mac.
    GTEST_SKIP() << "reads a real Mac";
#endif
    if (QFile::exists(QStringLiteral("/usr/bin/tmutil")))
        GTEST_SKIP() << "tmutil is installed";
    // With no reader or clock passed in, the scanner uses its own defaults and a runner for real
    // processes, so this covers the wiring that readFrom() replaces.
    const TimeMachineStatus status = TimeMachineScanner(std::make_shared<ProcessToolRunner>()).read();
    EXPECT_EQ(status.state, State::Unavailable);
    EXPECT_EQ(status.limitation, kUnavailable);
    EXPECT_EQ(status.source, QStringLiteral("none"));
    EXPECT_TRUE(status.destinations.isEmpty());
    EXPECT_EQ(status.lastBackup, std::nullopt);
    // The scan used the real clock, so freshness is judged from the current time and not from
    // kNow.
    EXPECT_EQ(status.freshness(QDateTime::currentDateTimeUtc()), Freshness::Unknown);
}

} // namespace

/*
 * Runs the preflight model's steps for Apple's installers, from listing through download to
 * verification, with shell scripts in place of softwareupdate. The runners hand their output lines
 * and exits to HeldDelivery, and a test runs them one at a time on its own thread, which lets it
 * look at the state between two reports or reverse their order. A download needs a loaded list
 * first, and its successful exit starts the verification, which harness.settle sees through.
 * Clock, free space, confirmation and verification result come from fixture members that a test
 * can change as it goes.
 */
#include "models/PreflightModel.h"

#include "PreflightTesting.h"
#include "process/DiagnosticsLog.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace corbelan {
namespace {

using testing::deliver;
using testing::PreflightHarness;
using Phase = AppleInstallerDownloadStatus::Phase;

// No tick and no watchdog stop within a test.
constexpr AppleToolProcess::Timing kQuiet{300, 600, 600, 300, 0.5};

// Holds what the tool runners hand over until the test runs it on its own thread; waits for a
// number of deliveries without a time limit (each ends when the child's output does).
class HeldDelivery
{
public:
    // The returned function keeps a pointer to this object and may be called from a runner's
    // thread, so this object must outlive the runners. The lock is released before the
    // notification so that the woken test can take it.
    AppleToolProcess::Delivery delivery()
    {
        return [this](std::function<void()> work) {
            {
                std::lock_guard lock(m_mutex);
                m_work.push_back(std::move(work));
            }
            m_changed.notify_all();
        };
    }

    // Counts what is held now and not what has ever arrived, so work that was already run no
    // longer counts towards it.
    void waitFor(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_work.size() >= count; });
    }

    // Runs the delivery at `index` and removes it.
    void run(std::size_t index)
    {
        std::function<void()> work;
        {
            std::lock_guard lock(m_mutex);
            // Taken out under the lock but called after it is released: the work may lead to
            // another delivery, which locks the same mutex and would otherwise deadlock. An index
            // past the end throws.
            work = std::move(m_work.at(index));
            m_work.erase(m_work.begin() + static_cast<std::ptrdiff_t>(index));
        }
        work();
    }

    // Waits for all of them first, then runs index 0 each time, because every removal moves the
    // next one to the front. They run in the order of arrival.
    void runAll(std::size_t count)
    {
        waitFor(count);
        for (std::size_t index = 0; index < count; ++index)
            run(0);
    }

private:
    // Guards m_work, which the runners fill while the test's thread takes from it.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_work;
};

// A stand-in for softwareupdate in a temporary folder.
QString writeTool(const QTemporaryDir &folder, const QString &name, const QString &body)
{
    // Writing a name again replaces the script.
    const QString path = folder.filePath(name);
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n" + body.toUtf8() + '\n');
    // Closed before it is run, so the text is on disk and the system does not refuse to execute a
    // file still open for writing.
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// Two lines of output, which with the exit make the three deliveries that listed waits for. The
// size of 12695313 KiB is 13,000,000,512 bytes, the 13 GB of the sonoma member.
const QString kListing =
    QStringLiteral("echo 'Software Update found the following full installers:'\n"
                   "echo '* Title: macOS Sonoma, Version: 14.4.1, Size: 12695313KiB, Build: 23E224, Deferred: NO'");

// Sets path and version and leaves the other fields at their defaults.
LocalInstaller localInstaller(const char *path, const char *version)
{
    LocalInstaller installer;
    installer.path = QString::fromLatin1(path);
    installer.version = QString::fromLatin1(version);
    return installer;
}

// The controller over the real list and fetch runners driving shell scripts; the verification
// of what arrived is a stand-in, as hdiutil and Apple's signatures are missing here.
class PreflightAppleInstallersTest : public ::testing::Test
{
protected:
    // The services are filled in before harness.make, so the model starts out with them. They read
    // the fixture's members when called, which is why a test can move the clock or change the free
    // space later.
    void SetUp() override
    {
        PreflightServices &services = harness.services;
        services.now = [this] { return now; };
        // Ignores the delivery offered by the model and passes the held one, so nothing a runner
        // reports takes effect until the test runs it.
        services.makeAppleCatalog = [this](AppleToolProcess::Delivery) {
            return std::make_unique<AppleInstallerCatalog>(held.delivery(), listTool, kQuiet);
        };
        services.makeAppleFetch = [this](AppleToolProcess::Delivery) {
            return std::make_unique<AppleInstallerFetch>(held.delivery(), fetchTool, kQuiet);
        };
        // Records the request, then answers. A stop wins over a prepared result, and without a
        // prepared result the check fails as not found. The scanned installers are returned in
        // each of these cases.
        services.verifyAppleInstaller = [this](const AppleFullInstaller &requested, std::function<bool()> isCancelled) {
            verifiedRequests.append(requested);
            AppleInstallerCheck check{ToolFailure{QStringLiteral("not found")}, scanned};
            if (isCancelled())
                check.result = ToolFailure{QStringLiteral("stopped")};
            else if (verification)
                check.result = *verification;
            return check;
        };
        services.appleDownloadSpace = [this] { return freeSpace; };
        // Answers yes to each question and keeps it, so the size of the list tells whether the
        // model got as far as asking.
        services.confirm = [this](const Confirmation &question) {
            questions.append(question);
            return true;
        };
        model = harness.make();
        announced = std::make_unique<QSignalSpy>(model.get(), &PreflightModel::announcementRequested);
    }

    // Loads the list from the listing script.
    void listed()
    {
        // Written here and not in SetUp, so that a test can first meet a missing tool.
        writeTool(tools, QStringLiteral("list"), kListing);
        model->checkAppleInstallers();
        // Two output lines, then the exit.
        held.runAll(3);
        ASSERT_TRUE(model->appleInstallers());
    }

    // Starts a fetch of the listed installer with the script `body`.
    void fetching(const QString &body)
    {
        // The model refuses a download without a loaded list. On return none of the fetch's
        // deliveries have been run, so the test sees the state before the first report.
        listed();
        writeTool(tools, QStringLiteral("fetch"), body);
        model->fetchAppleInstaller(sonoma);
        ASSERT_TRUE(model->fetchingAppleInstaller());
    }

    [[nodiscard]] QStringList announcements() const
    {
        QStringList result;
        for (const QList<QVariant> &call : *announced)
            result.append(call.at(0).toString());
        return result;
    }

    // Members are destroyed in reverse order, so the spy and the model go before the held
    // deliveries, the script folder and the services they use.
    PreflightHarness harness;
    QTemporaryDir tools;
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
    // Missing until a test writes them; the runners are built once, on first use.
    QString listTool = tools.filePath(QStringLiteral("list"));
    QString fetchTool = tools.filePath(QStringLiteral("fetch"));
    HeldDelivery held;
    // Empty means that no figure for the free space is available, which does not block a download.
    std::optional<qint64> freeSpace;
    std::optional<LocalInstaller> verification;
    QList<LocalInstaller> scanned;
    QList<AppleFullInstaller> verifiedRequests;
    QList<Confirmation> questions;
    AppleFullInstaller sonoma{QStringLiteral("macOS Sonoma"), QStringLiteral("14.4.1"), QStringLiteral("23E224"),
                              13'000'000'000};
    std::unique_ptr<PreflightModel> model;
    std::unique_ptr<QSignalSpy> announced;
};

TEST_F(PreflightAppleInstallersTest, ListRunsFollowTheCacheRulesAndSayWhenTheToolIsMissing)
{
    QSignalSpy errors(model.get(), &PreflightModel::appleInstallerStateChanged);
    // No dates yet: the automatic check runs, and softwareupdate is missing.
    model->ensureAppleInstallers();
    // The failure to start is known on return, with no delivery to run.
    EXPECT_FALSE(model->checkingAppleInstallers());
    EXPECT_EQ(model->appleInstallerError(), QStringLiteral("Apple’s installer list could not start. Try Check Again."));
    const qsizetype afterFirst = errors.size();

    // Four seconds after the failed start neither the explicit nor the automatic check does
    // anything, as the unchanged signal count shows.
    now = now.addSecs(4);
    model->checkAppleInstallers();
    model->ensureAppleInstallers();
    EXPECT_EQ(errors.size(), afterFirst);

    // Now six seconds have passed and the check runs, so the pause between runs lies above four
    // seconds and is at most six.
    now = now.addSecs(2);
    listed();
    EXPECT_EQ(model->appleInstallers()->size(), 1);
    EXPECT_EQ(model->appleInstallers()->constFirst().build, QStringLiteral("23E224"));
    // The time comes from the services' clock and not from the system, so it can be compared
    // exactly.
    EXPECT_EQ(model->appleInstallersCheckedAt(), now);
    EXPECT_FALSE(model->appleInstallerError());
    EXPECT_FALSE(model->checkingAppleInstallers());
}

TEST_F(PreflightAppleInstallersTest, RefusesAStaleListOrTooLittleSpaceBeforeAsking)
{
    // No list has been loaded yet, which is refused like an outdated one.
    model->fetchAppleInstaller(sonoma);
    EXPECT_EQ(model->appleFetchMessage(), QStringLiteral("Check Apple’s installer list again before downloading."));

    listed();
    // One byte less than the 28,000,000,000 accepted below. The message rounds it, so both figures
    // in it read 28 GB.
    freeSpace = 27'999'999'999;
    model->fetchAppleInstaller(sonoma);
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_FALSE(model->fetchingAppleInstaller());
    EXPECT_EQ(model->appleFetchMessage(),
              QStringLiteral("Apple’s installer needs about 28 GB free while it downloads and unpacks; this Mac has "
                             "28 GB. Free up space, then try again."));

    // Enough room, and no figure at all: both ask. The fetch tool is missing here.
    for (const std::optional<qint64> space : {std::optional<qint64>(28'000'000'000), std::optional<qint64>()}) {
        freeSpace = space;
        // The question is answered with yes, then the start fails. That leaves no fetch running,
        // so the second round can ask again.
        model->fetchAppleInstaller(sonoma);
    }
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[0].message, QStringLiteral("Download macOS 14.4.1?"));
    EXPECT_EQ(questions[0].informativeText,
              QStringLiteral("Apple lists this 13 GB full installer. Host eligibility is confirmed by Apple during "
                             "the request. Tessary will download it to Applications using Apple’s softwareupdate "
                             "tool. It will not install macOS, erase a disk, or restart your Mac."));
    EXPECT_EQ(questions[0].confirmTitle, QStringLiteral("Download from Apple"));
    EXPECT_EQ(questions[0].cancelTitle, QStringLiteral("Not Now"));
    EXPECT_FALSE(model->fetchingAppleInstaller());
    EXPECT_EQ(model->appleFetchMessage(),
              QStringLiteral("Apple’s download could not start. Check its installer list again."));
}

TEST_F(PreflightAppleInstallersTest, AFetchThatCompletesIsVerifiedAndLeadsTheInstallerList)
{
    // Ventura comes first in the scan, so the order expected at the end can only come from moving
    // the verified installer to the front.
    scanned = {localInstaller("/Applications/Install macOS Ventura.app", "13.6.6"),
               localInstaller("/Applications/Install macOS Sonoma.app", "14.4.1")};
    verification = localInstaller("/Applications/Install macOS Sonoma.app", "14.4.1");
    fetching(QStringLiteral("echo 'Downloading: 45.00%'"));
    EXPECT_EQ(model->appleFetchMessage(), QStringLiteral("Connecting to Apple…"));

    // The progress line and the exit. Both are held before the first is run, so each step can be
    // checked by itself.
    held.waitFor(2);
    held.run(0);
    EXPECT_EQ(model->appleFetchStatus().phase, Phase::Downloading);
    EXPECT_EQ(model->appleFetchPercent(), 45);
    EXPECT_EQ(model->appleFetchMessage(), QStringLiteral("Downloading from Apple…"));

    // The exit with code 0 does not end the fetch. It starts the verification, during which the
    // model still counts as fetching.
    held.run(0);
    EXPECT_TRUE(model->fetchingAppleInstaller());
    EXPECT_EQ(model->appleFetchStatus().phase, Phase::Verifying);
    EXPECT_EQ(model->appleFetchMessage(), QStringLiteral("Verifying macOS installer…"));
    EXPECT_TRUE(model->appleFetchDiagnostic().startsWith(QStringLiteral("softwareupdate exit 0")));
    harness.settle();

    EXPECT_FALSE(model->fetchingAppleInstaller());
    ASSERT_EQ(verifiedRequests.size(), 1);
    EXPECT_EQ(verifiedRequests[0], sonoma);
    // The verified installer leads and is not listed a second time, although the scan contained it
    // too.
    EXPECT_EQ(model->installers(), (QList<LocalInstaller>{*verification, scanned[0]}));
    EXPECT_EQ(model->appleFetchedVersion(), QStringLiteral("14.4.1"));
    EXPECT_EQ(model->appleFetchMessage(),
              QStringLiteral("macOS 14.4.1 verified in Applications. Next: choose a USB to create your installer."));
    EXPECT_EQ(announcements().constLast(), QStringLiteral("macOS installer verified. Ready to create a USB."));
}

TEST_F(PreflightAppleInstallersTest, AReportThatArrivesAfterTheStopChangesNothing)
{
    // With exec the sleep takes over the shell's process, so stopping the tool ends the sleep
    // itself. A separate child could hold the output open for the full 30 seconds.
    fetching(QStringLiteral("echo 'Downloading: 10.00%'\nexec sleep 30"));
    // Makes sure that the progress line is held before the stop, which fixes it at index 0 and the
    // exit at index 1.
    held.waitFor(1);
    model->cancelAppleInstallerFetch();
    EXPECT_EQ(model->appleFetchMessage(), QStringLiteral("Stopping Apple’s download request…"));
    held.waitFor(2);
    // The stop is handled before the progress line that preceded it.
    held.run(1);
    const QString stopped = QStringLiteral("Stopped the Apple download request. Apple’s system service may retain "
                                           "partial files or finish work already queued. Check Applications before "
                                           "retrying.");
    EXPECT_FALSE(model->fetchingAppleInstaller());
    EXPECT_EQ(model->appleFetchMessage(), stopped);
    // The late progress line would set the phase to Downloading and replace the message if the
    // model still listened. After the stop it is ignored, and the phase stays at Connecting.
    held.run(0);
    EXPECT_EQ(model->appleFetchMessage(), stopped);
    EXPECT_EQ(model->appleFetchStatus().phase, Phase::Connecting);
    EXPECT_FALSE(model->appleFetchFailed());
}

TEST_F(PreflightAppleInstallersTest, StoppingTheVerificationIsNeitherAFailureNorAnnounced)
{
    // A good result is prepared, so the only thing that keeps the verification from succeeding is
    // the stop.
    verification = localInstaller("/Applications/Install macOS Sonoma.app", "14.4.1");
    fetching(QStringLiteral("true"));
    // The script prints nothing, so its exit is the one delivery, and running it starts the
    // verification.
    held.runAll(1);
    // Counted after the download has ended, so that just the announcements of the stop would add
    // to it.
    const qsizetype before = announced->size();
    model->cancelAppleInstallerFetch();
    EXPECT_EQ(model->appleFetchMessage(), QStringLiteral("Stopping installer verification…"));
    harness.settle();
    EXPECT_FALSE(model->fetchingAppleInstaller());
    EXPECT_FALSE(model->appleFetchFailed());
    EXPECT_EQ(model->appleFetchMessage(),
              QStringLiteral("Installer verification stopped. Check Applications before retrying."));
    EXPECT_EQ(announced->size(), before);
    EXPECT_FALSE(model->appleFetchedVersion());
}

TEST_F(PreflightAppleInstallersTest, AFailedFetchKeepsAndLogsTheToolsOutput)
{
    QTemporaryDir logs;
    // The log is shared by the whole process, so it is pointed at a temporary file for this test
    // and detached again before the folder is deleted.
    DiagnosticsLog::shared().use(logs.filePath(QStringLiteral("Tessary.log")));
    fetching(QStringLiteral("echo 'Install failed with error: Update not found'\nexit 1"));
    // The error line and the exit with code 1.
    held.runAll(2);
    EXPECT_FALSE(model->fetchingAppleInstaller());
    EXPECT_TRUE(model->appleFetchFailed());
    EXPECT_TRUE(model->appleFetchDiagnostic().startsWith(QStringLiteral("softwareupdate exit 1")));
    ASSERT_TRUE(model->appleFetchMessage());
    // A failure is announced with the same text that the model shows, and the log below repeats it
    // together with the tool's own output.
    EXPECT_EQ(announcements().constLast(), *model->appleFetchMessage());
    const QString log = DiagnosticsLog::shared().recent(8192);
    EXPECT_TRUE(log.contains(QStringLiteral("[apple-download] Failed: ") + *model->appleFetchMessage()));
    EXPECT_TRUE(log.contains(QStringLiteral("Update not found")));
    DiagnosticsLog::shared().use(std::nullopt);
    // An exit other than 0 ends the fetch directly, without a verification.
    EXPECT_TRUE(verifiedRequests.isEmpty());
}

} // namespace
} // namespace corbelan

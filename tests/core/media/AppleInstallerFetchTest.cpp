/*
 * Runs the download and the catalog listing against a shell script that plays softwareupdate, so
 * output, carriage returns and exit codes come from a real child process. fetchEvents and
 * listCatalog write the script, start one object, wait for its closing event and return what the
 * callbacks received. The tests compare that record with the expected one. The refusal test passes
 * no tool path and expects start to return false without calling back.
 */
#include "media/AppleInstallerFetch.h"
#include "media/AppleInstallerCatalog.h"
#include "media/AppleInstallerFetchPolicy.h"

#include "EventLog.h"
#include "TestPaths.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace corbelan {
namespace {

using FetchEvent = AppleInstallerFetch::Event;
using Phase = AppleInstallerDownloadStatus::Phase;
using CatalogResult = std::variant<QList<AppleFullInstaller>, ToolFailure>;

// No tick within the test's runs, no watchdog stop.
constexpr AppleToolProcess::Timing kQuiet{300, 600, 600, 300, 0.5};

// fetchEvents asks for 14.4.1, which is listed here; the refusal test uses 14.4 because it is not.
const QList<AppleFullInstaller> kListed{
    {QStringLiteral("macOS Sonoma"), QStringLiteral("14.4.1"), QStringLiteral("23E224"), 13'453'148'160},
};

// A stand-in for softwareupdate: a shell script in a temporary folder.
class FakeTool
{
public:
    explicit FakeTool(const QString &body)
    {
        path = m_folder.filePath(QStringLiteral("softwareupdate"));
        QFile script(path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n" + body.toUtf8() + '\n');
        // Closing first flushes the script to disk, and Linux refuses to execute a file that is
        // still open for writing.
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString path;

private:
    // Removes the script when the FakeTool goes, so the tool object must outlive the run that uses
    // its path.
    QTemporaryDir m_folder;
};

QList<FetchEvent> fetchEvents(const QString &toolBody, std::unique_ptr<AppleInstallerFetch> *keep = nullptr)
{
    FakeTool tool(toolBody);
    auto fetch = std::make_unique<AppleInstallerFetch>(deliverAtOnce, tool.path, kQuiet);
    EventLog<FetchEvent> log;
    EXPECT_TRUE(
        fetch->start(QStringLiteral("14.4.1"), kListed, [&log](const FetchEvent &event) { log.append(event); }));
    // Status events do not end the wait; the first event of another kind, completed or failed,
    // does.
    log.waitFor([](const FetchEvent &event) { return event.kind != FetchEvent::Kind::Status; });
    // Without keep, the fetch is destroyed while log still exists, because its callback refers to
    // that local.
    if (keep)
        *keep = std::move(fetch);
    else
        fetch.reset();
    return log.events();
}

AppleInstallerDownloadStatus statusOf(Phase phase, std::optional<int> percent)
{
    AppleInstallerDownloadStatus status;
    status.phase = phase;
    status.percent = percent;
    return status;
}

TEST(AppleInstallerFetch, TurnsToolOutputIntoStatusesAndCompletion)
{
    std::unique_ptr<AppleInstallerFetch> fetch;
    // The shell's printf turns %% into one percent sign and \r into a carriage return, so both
    // percentages arrive within one line. 45.67 is expected as 45, cut and not rounded, and 100.00
    // as Processing without a percentage. Two equal Processing statuses in a row are both
    // expected.
    const QList<FetchEvent> events =
        fetchEvents(QStringLiteral("echo 'Scanning for 14.4.1 installer'\n"
                                   "printf 'Downloading: 45.67%%\\rDownloading: 100.00%%\\n'\n"
                                   "echo 'Install finished successfully'"),
                    &fetch);
    EXPECT_EQ(events, (QList<FetchEvent>{
                          FetchEvent::progress(statusOf(Phase::Requesting, std::nullopt)),
                          FetchEvent::progress(statusOf(Phase::Downloading, 45)),
                          FetchEvent::progress(statusOf(Phase::Processing, std::nullopt)),
                          FetchEvent::progress(statusOf(Phase::Processing, std::nullopt)),
                          FetchEvent::completed(),
                      }));
    // The diagnostic and the last state are read from the object after completion, which is why
    // this test keeps it.
    EXPECT_TRUE(fetch->diagnostic().startsWith(QStringLiteral("softwareupdate exit 0\nScanning for 14.4.1")));
    EXPECT_EQ(fetch->state().phase, Phase::Processing);
}

TEST(AppleInstallerFetch, ANonZeroExitGivesTheKeywordSentence)
{
    std::unique_ptr<AppleInstallerFetch> fetch;
    const QList<FetchEvent> events =
        fetchEvents(QStringLiteral("echo 'Install failed with error: No space left on device'; exit 1"), &fetch);
    // The expected sentence comes from the lower-case keyword alone, so the policy has to find it
    // inside the longer, capitalised tool line.
    EXPECT_EQ(events.last(),
              FetchEvent::failed(AppleInstallerFetchPolicy::humanFailure(QStringLiteral("no space left"))));
    EXPECT_EQ(fetch->diagnostic(),
              QStringLiteral("softwareupdate exit 1\nInstall failed with error: No space left on device\n"));
}

TEST(AppleInstallerFetch, RefusedOnThisMachineWithoutAnyEvent)
{
    EventLog<FetchEvent> log;
    auto fetch = std::make_unique<AppleInstallerFetch>(deliverAtOnce);
    const auto record = [&log](const FetchEvent &event) { log.append(event); };
    EXPECT_FALSE(fetch->start(QStringLiteral("14.4"), kListed, record)) << "not in Apple's list";
    EXPECT_FALSE(fetch->start(QStringLiteral("14.4.1"), kListed, record)) << "softwareupdate is missing here";
    EXPECT_FALSE(fetch->isRunning());
    // Destroying the fetch before looking at the log means that an event sent during destruction
    // would be caught too.
    fetch.reset();
    EXPECT_TRUE(log.events().isEmpty());

    bool called = false;
    auto catalog = std::make_unique<AppleInstallerCatalog>(deliverAtOnce);
    EXPECT_FALSE(
        catalog->start([&called](const auto &) { called = true; }, [&called](const auto &) { called = true; }));
    catalog.reset();
    EXPECT_FALSE(called);
}

struct CatalogRun
{
    QList<QList<AppleFullInstaller>> partial;
    CatalogResult result;
};

CatalogRun listCatalog(const QString &toolBody)
{
    FakeTool tool(toolBody);
    auto catalog = std::make_unique<AppleInstallerCatalog>(deliverAtOnce, tool.path, kQuiet);
    EventLog<CatalogResult> completions;
    CatalogRun run;
    EXPECT_TRUE(catalog->start([&run](const QList<AppleFullInstaller> &items) { run.partial.append(items); },
                               [&completions](const CatalogResult &result) { completions.append(result); }));
    completions.waitFor([](const CatalogResult &) { return true; });
    // The count is checked after the catalog is gone, so a second completion during teardown would
    // fail the test.
    catalog.reset();
    EXPECT_EQ(completions.events().size(), 1);
    run.result = completions.events().constFirst();
    return run;
}

TEST(AppleInstallerCatalog, StreamsEachBuildOnce)
{
    const CatalogRun run = listCatalog(QStringLiteral("cat '") + TestPaths::fixturesDir()
                                       + QStringLiteral("/softwareupdate/list-full-installers.txt'"));
    const auto *items = std::get_if<QList<AppleFullInstaller>>(&run.result);
    ASSERT_NE(items, nullptr);
    QStringList builds;
    for (const AppleFullInstaller &item : *items)
        builds.append(item.build);
    EXPECT_EQ(builds, (QStringList{QStringLiteral("23E224"), QStringLiteral("22G630"), QStringLiteral("21H1123"),
                                   QStringLiteral("20G1427"), QStringLiteral("19H15")}));
    // Partial results are growing snapshots, not single additions: the first holds one installer
    // and the last equals the final list.
    ASSERT_FALSE(run.partial.isEmpty());
    EXPECT_EQ(run.partial.constFirst().size(), 1);
    EXPECT_EQ(run.partial.constLast(), *items);
}

TEST(AppleInstallerCatalog, AListingWithoutEntriesFails)
{
    // Exit status 0 is not enough for success; a listing in which no installer was found ends as a
    // failure.
    const CatalogRun run = listCatalog(QStringLiteral("echo 'Finding available software'; exit 0"));
    EXPECT_EQ(run.result, CatalogResult(ToolFailure{AppleInstallerCatalog::kUnfinishedSentence}));
    EXPECT_TRUE(run.partial.isEmpty());
}

} // namespace
} // namespace corbelan

/*
 * Drives PreflightModel through downloading a package, opening its installer, quitting
 * mid-download and looking for newer releases. The fixture fills the harness's service hooks with
 * lambdas that record each call and return an answer held in a member, then builds the model over
 * them. A test starts a download, fires the progress or completion callback kept by the scripted
 * transport, and runs deliver() so that queued results reach the model. Installer and release
 * checks go through the harness executor instead and finish in settle(). The hooks read their
 * answers when called, so a test can change an answer between two steps.
 */
#include "app/models/FieldHistory.h"
#include "models/PreflightModel.h"

#include "PreflightTesting.h"
#include "foundation/Sha256.h"
#include "process/DiagnosticsLog.h"
#include "testing/FixtureSignatureChecking.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using testing::deliver;
using testing::PreflightHarness;
using testing::ScriptedTransport;
using Phase = PatcherDownloader::State::Phase;
using State = PatcherDownloader::State;

// Used both for the offer's signer and for the fixture that answers signature checks, so the two
// agree. Changing it in one place alone would make the package look signed by someone else.
const QString kTeam = QStringLiteral("S74BDJXQMD");
// The rules of the real service, pointed at a local address the transport never contacts.
const DownloadPolicy kLocalPolicy{QStringLiteral("http"), QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1")};

// A failed open returns from this helper and marks the test as failed, but the caller carries on.
// The file closes on return, so the bytes are on disk before the path is handed to anyone.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The controller over the real downloader, registry and package verifier; only the transfer and
// the installer signature are stand-ins.
class PreflightDownloadsTest : public ::testing::Test
{
protected:
    // The hooks are set before harness.make() builds the model, and the spy and the state recorder
    // are attached straight afterwards, so they see the first change a test causes.
    void SetUp() override
    {
        offer.version = QStringLiteral("2.4.1");
        offer.channel = QStringLiteral("stable");
        offer.fileName = QStringLiteral("OpenCore-Patcher.pkg");
        // Scheme and host match kLocalPolicy, and the host is also the one entry in allowedHosts.
        offer.url = QStringLiteral("http://127.0.0.1/dortania/OpenCore-Legacy-Patcher/releases/download/2.4.1/"
                                   "OpenCore-Patcher.pkg");
        // Size and hash come from the same buffer that the tests write to the staged file, so an
        // unaltered staged file fits the offer: 4096 bytes and their SHA-256.
        offer.size = bytes.size();
        offer.sha256 = sha256Hex(bytes);
        offer.releasePage = QStringLiteral("https://github.com/dortania/OpenCore-Legacy-Patcher/releases/tag/2.4.1");
        offer.signerTeam = kTeam;
        offer.allowedHosts = {QStringLiteral("127.0.0.1")};

        PreflightServices &services = harness.services;
        services.patcherRegistryFile = harness.folder.filePath(QStringLiteral("Downloads.json"));
        services.packageSignatures = signatures;
        // Jobs run inline on the calling thread, so a test never waits for a worker; results still
        // travel through callbackQueue, which is why deliver() is needed. The clock is fixed at
        // 09:30 UTC on 1 March 2026.
        services.makeDownloader = [this](const PatcherDownloadRegistry &registry, DispatchQueue callbackQueue) {
            return PatcherDownloader::create(
                {transport, registry, signatures, [](const QString &) { return std::nullopt; },
                 [](std::function<void()> job) { job(); }, std::move(callbackQueue), kLocalPolicy,
                 [] { return QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC); }});
        };
        // Accepts every request with the same path and keeps the request, so a test can check its
        // wording and also count how often the person was asked.
        services.chooseSaveFile = [this](const SaveFileRequest &request) {
            saveRequests.append(request);
            return std::optional<QString>(destination());
        };
        // The number of signature checks is taken while the question is open. A test compares it
        // with the number from before the call to show that no check ran ahead of the answer.
        services.confirm = [this](const Confirmation &question) {
            questions.append(question);
            // Nothing may be checked before the person answered.
            checksBeforeAnswer = signatures->checkedPaths().size();
            return answer;
        };
        // Records the path even when it reports failure, which is the default because systemOpens
        // starts as false.
        services.openPackage = [this](const QString &path) {
            opened << path;
            return systemOpens;
        };
        services.patcherReleases = [this](const PatcherDownloadOffer &) { return releaseAnswer; };
        services.showInFolder = [this](const QString &path) {
            shown << path;
            return true;
        };
        model = harness.make();
        announced = std::make_unique<QSignalSpy>(model.get(), &PreflightModel::announcementRequested);
        // The signal carries a wider state than the download itself, so an emission that leaves
        // the download as it was is dropped. The first one is compared with a default State. Two
        // Downloading states with different byte counts differ and are both kept.
        QObject::connect(model.get(), &PreflightModel::patcherDownloadChanged,
                         [this](const PatcherDownloadState &family) {
                             if ((states.isEmpty() ? State() : states.constLast()) != family.download)
                                 states.append(family.download);
                         });
    }

    // Carries the version, unlike offer.fileName, and equals the name the model is expected to
    // propose.
    [[nodiscard]] QString destination() const
    {
        return harness.folder.filePath(QStringLiteral("OpenCore-Patcher-2.4.1.pkg"));
    }

    [[nodiscard]] QStringList announcements() const
    {
        QStringList result;
        for (const QList<QVariant> &call : *announced)
            result.append(call.at(0).toString());
        return result;
    }

    // Downloads the package to destination() through the whole path and answers the record.
    PatcherDownloadRecord downloaded()
    {
        model->startDownload(offer);
        const QString staged = harness.folder.filePath(QStringLiteral("staged.partial"));
        // The file must exist before the completion names it, because the real downloader goes on
        // to verify and save it.
        writeFile(staged, bytes);
        // Takes the latest start, so the helper also works after an earlier download in the same
        // test.
        transport->starts.constLast().completion(StagedDownload{staged, sha256Hex(bytes)});
        // Handling the completion can queue a further result, so the queue is run twice: the state
        // passes through Verifying before it reaches Finished.
        deliver();
        deliver();
        EXPECT_EQ(model->download().phase, Phase::Finished);
        // The check above does not stop the test, so an empty record stands in rather than reading
        // an optional without a value.
        return model->download().record.value_or(PatcherDownloadRecord{});
    }

    PreflightHarness harness;
    QByteArray bytes = QByteArray(4096, 'p');
    PatcherDownloadOffer offer;
    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
    std::shared_ptr<FixtureSignatureChecking> signatures =
        std::make_shared<FixtureSignatureChecking>(FixtureSignatureChecking::signedBy(kTeam));
    QList<SaveFileRequest> saveRequests;
    QList<Confirmation> questions;
    // No real count is negative, so if the question is never asked the comparison with a count
    // fails instead of passing by accident.
    qsizetype checksBeforeAnswer = -1;
    bool answer = true;
    bool systemOpens = false;
    QStringList opened;
    QStringList shown;
    // Starts as a successful but empty list, which is different from a ToolFailure.
    PatcherReleaseCheck::Result releaseAnswer = QList<UpstreamPatcherRelease>{};
    QList<State> states;
    // Declared after the lists that the hooks write to, so it is destroyed before them.
    std::unique_ptr<PreflightModel> model;
    std::unique_ptr<QSignalSpy> announced;
};

TEST_F(PreflightDownloadsTest, PublishesTheDownloadersStatesAndRecordsTheFinishedPackageOnce)
{
    ASSERT_FALSE(model->savedPackageFor(offer));
    // Without an offer there is nothing to match, so no package is found.
    EXPECT_FALSE(model->savedPackageFor(std::nullopt));

    model->startDownload(offer);
    ASSERT_EQ(saveRequests.size(), 1);
    EXPECT_EQ(saveRequests[0].title, QStringLiteral("Save OpenCore Legacy Patcher"));
    EXPECT_EQ(saveRequests[0].prompt, QStringLiteral("Download"));
    EXPECT_EQ(saveRequests[0].proposedName, QStringLiteral("OpenCore-Patcher-2.4.1.pkg"));
    EXPECT_EQ(saveRequests[0].message, QStringLiteral("Tessary downloads Dortania’s official 2.4.1 package from "
                                                      "GitHub and checks it before saving it here."));
    EXPECT_EQ(model->downloadVersion(), QStringLiteral("2.4.1"));
    EXPECT_TRUE(model->isDownloading());

    // A second request while the first runs asks nothing.
    model->startDownload(offer);
    EXPECT_EQ(saveRequests.size(), 1);

    // The transport reports no total here. The state checked below still shows 1024 of 4096, so
    // the total is taken from the offer's size.
    transport->starts[0].progress(1024, std::nullopt);
    deliver();
    const QString staged = harness.folder.filePath(QStringLiteral("staged.partial"));
    writeFile(staged, bytes);
    transport->starts[0].completion(StagedDownload{staged, sha256Hex(bytes)});
    deliver();
    deliver();

    QList<Phase> phases;
    for (const State &state : states)
        phases.append(state.phase);
    // One state for the start, one for the progress report, one when the transfer completes and
    // one when the package has been checked and saved.
    EXPECT_EQ(phases, (QList<Phase>{Phase::Downloading, Phase::Downloading, Phase::Verifying, Phase::Finished}));
    EXPECT_EQ(states[1], State::downloading(1024, bytes.size()));
    EXPECT_EQ(model->savedPackages().size(), 1) << "the finished package is published at once";
    const std::optional<PatcherDownloadRecord> saved = model->savedPackageFor(offer);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->path, destination());
    EXPECT_EQ(announcements().constLast(), QStringLiteral("OpenCore Legacy Patcher 2.4.1 downloaded and verified."));

    model->reveal(*saved);
    EXPECT_EQ(shown, QStringList{destination()});
}

TEST_F(PreflightDownloadsTest, AnnouncesAndLogsAFailedDownloadAndACancelledOne)
{
    QTemporaryDir logs;
    // The log is shared by the whole process, so it is pointed at a temporary folder for this test
    // and released again below.
    DiagnosticsLog::shared().use(logs.filePath(QStringLiteral("Tessary.log")));
    model->startDownload(offer);
    transport->starts[0].completion(TransferError{TransferError::Domain::Network, TransferError::kTimedOut, {}});
    deliver();
    const QString failure = QStringLiteral("GitHub stopped responding. Nothing was saved. Try again.");
    EXPECT_EQ(model->download(), State::failed(failure));
    EXPECT_EQ(announcements().constLast(), failure);
    EXPECT_TRUE(DiagnosticsLog::shared().recent(4096).contains(QStringLiteral("[oclp-download] OCLP 2.4.1 failed: ")
                                                               + failure));
    // The checks before this are expectations, not assertions, so a failing one still reaches this
    // reset and the log does not keep a path in a folder about to be deleted.
    DiagnosticsLog::shared().use(std::nullopt);
    EXPECT_TRUE(model->savedPackages().isEmpty());

    model->startDownload(offer);
    // No deliver() follows: the phase and the announcement change within the call itself. The
    // second start also shows that a failed download does not block a new one.
    model->cancelDownload();
    EXPECT_EQ(model->download().phase, Phase::Cancelled);
    EXPECT_EQ(announcements().constLast(), QStringLiteral("Download cancelled."));
}

TEST_F(PreflightDownloadsTest, OpensOnlyAPackageThatVerifiesAfterTheQuestion)
{
    const PatcherDownloadRecord record = downloaded();
    // The download made its own signature checks, so the count is taken after them to serve as the
    // baseline.
    const qsizetype checksAfterDownload = signatures->checkedPaths().size();

    answer = false;
    model->openInstaller(record, offer);
    // A declined question queues no work, so there is nothing to settle.
    EXPECT_EQ(harness.executor->pending(), 0u);

    answer = true;
    model->openInstaller(record, offer);
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[1].message, QStringLiteral("Open the OpenCore Legacy Patcher installer?"));
    EXPECT_EQ(questions[1].confirmTitle, QStringLiteral("Open Installer"));
    EXPECT_FALSE(questions[1].informativeText.contains(QStringLiteral("prerelease")));
    EXPECT_EQ(checksBeforeAnswer, checksAfterDownload);
    harness.settle();
    // This system has no installer for packages: it says so and hands the file to nothing else.
    EXPECT_EQ(opened, QStringList{destination()});
    ASSERT_TRUE(model->kitError());
    EXPECT_TRUE(model->kitError()->startsWith(QStringLiteral("The package verified, but this system has no macOS "
                                                             "Installer")));
    // Failing to hand the file over says nothing against the package, so the download stays
    // Finished.
    EXPECT_EQ(model->download().phase, Phase::Finished);

    // Changed after it was saved: reported, never opened.
    QFile file(destination());
    ASSERT_TRUE(file.open(QIODevice::Append));
    // One extra byte makes the file 4097 bytes long with another hash, while the record still
    // describes 4096. Closing the file flushes the byte before the check reads it.
    file.write("x");
    file.close();
    offer.channel = QStringLiteral("prerelease");
    model->openInstaller(record, offer);
    EXPECT_TRUE(questions.constLast().informativeText.endsWith(
        QStringLiteral("\n\nThis is a prerelease. Dortania warns it can cause instability, crashes and data loss.")));
    harness.settle();
    // Still the one path from the earlier attempt, so the changed file never reached the hook.
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(model->download().phase, Phase::Failed);
    EXPECT_TRUE(model->download().message.endsWith(QStringLiteral(" Tessary won’t open it.")));
    EXPECT_EQ(model->downloadVersion(), QStringLiteral("2.4.1"));
}

TEST_F(PreflightDownloadsTest, AQuitStopsARunningDownload)
{
    using Work = PreflightModel::QuitSensitiveWork;
    EXPECT_EQ(model->quitSensitiveWork(), Work::None);
    model->startDownload(offer);
    EXPECT_EQ(model->quitSensitiveWork(), Work::PatcherDownload);
    model->stopWorkBeforeQuit();
    // The cancel takes effect inside stopWorkBeforeQuit(), with no queue to run first.
    EXPECT_EQ(model->download().phase, Phase::Cancelled);
    EXPECT_EQ(model->quitSensitiveWork(), Work::None);
}

// One row of the release check: the reviewed and listed releases going in, the sentence and the
// page expected back. An empty page means that none is offered.
struct ReleaseCase
{
    const char *name;
    QList<ReviewedPatcherRelease> reviewed;
    QList<UpstreamPatcherRelease> listed;
    QString sentence;
    std::optional<QString> page;
};

// Without a page, the address of the official release for that tag is filled in; a row passes its
// own to test another host.
UpstreamPatcherRelease release(const char *version, bool prerelease, std::optional<QDateTime> published,
                               const QString &page = {})
{
    const QString tag = QString::fromLatin1(version);
    return {tag, prerelease, published,
            page.isEmpty() ? QStringLiteral("https://github.com/dortania/OpenCore-Legacy-Patcher/releases/tag/") + tag
                           : page};
}

// The date stays text, so a row can hold one that does not parse.
ReviewedPatcherRelease reviewed(const char *version, const char *publishedAt)
{
    return {QString::fromLatin1(version), QStringLiteral("stable"), QString::fromLatin1(publishedAt), {}, {}};
}

QDateTime utc(int year, int month, int day, int hour = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::UTC);
}

const QString kNewer =
    QStringLiteral("Dortania has published %1. Tessary hasn’t reviewed it yet, so it still offers 2.4.1. You can "
                   "read the release notes on GitHub.");
const QString kReleasePage = QStringLiteral("https://github.com/dortania/OpenCore-Legacy-Patcher/releases/tag/");

TEST_F(PreflightDownloadsTest, ReleaseCheckTable)
{
    // "soon" is no date, so there is no cut-off and 2.3.0 counts despite its lower number and
    // missing date. A release at 23:00 on the reviewed day lies within the one-day margin and is
    // ignored. 2.5.0b1, two days after the latest reviewed date, counts and is marked as a
    // prerelease, while the reviewed 2.4.1 beside it is skipped. The last row still names 2.6.0
    // but offers no page, because its host is not the official one.
    const QList<ReleaseCase> cases{
        {"no_horizon_counts_every_unreviewed_release",
         {reviewed("2.4.1", "soon")},
         {release("2.3.0", false, {})},
         kNewer.arg(QStringLiteral("2.3.0")),
         kReleasePage + QStringLiteral("2.3.0")},
        {"published_within_a_day_of_the_review",
         {reviewed("2.4.1", "2025-06-01")},
         {release("2.4.2", false, utc(2025, 6, 1, 23))},
         QStringLiteral("No newer release than the ones Tessary has reviewed (2.4.1)."),
         std::nullopt},
        {"prerelease_after_the_horizon",
         {reviewed("2.4.1", "2025-06-01"), reviewed("2.4.0", "2025-05-01")},
         {release("2.4.1", false, utc(2025, 6, 1)), release("2.5.0b1", true, utc(2025, 6, 3))},
         kNewer.arg(QStringLiteral("2.5.0b1 (prerelease)")),
         kReleasePage + QStringLiteral("2.5.0b1")},
        {"nothing_reviewed",
         {},
         {},
         QStringLiteral("No newer release than the ones Tessary has reviewed ()."),
         std::nullopt},
        {"page_off_the_official_host",
         {reviewed("2.4.1", "2025-06-01")},
         {release("2.6.0", false, utc(2025, 7, 1), QStringLiteral("http://github.example/dortania/release"))},
         kNewer.arg(QStringLiteral("2.6.0")),
         std::nullopt},
    };
    QStringList requested;
    QObject::connect(model.get(), &PreflightModel::webPageRequested,
                     [&requested](const QString &address) { requested << address; });
    // The rows share one model, so each check must also replace the sentence and page left by the
    // row before.
    for (const ReleaseCase &row : cases) {
        SCOPED_TRACE(row.name);
        releaseAnswer = row.listed;
        model->checkForNewerRelease(offer, row.reviewed);
        EXPECT_TRUE(model->checkingReleases());
        harness.settle();
        EXPECT_FALSE(model->checkingReleases());
        EXPECT_EQ(model->releaseCheck(), row.sentence);
        EXPECT_EQ(model->newerReleasePage() ? std::optional<QString>(model->newerReleasePage()->toString())
                                            : std::nullopt,
                  row.page);
        // Cleared for each row, so a row without a page shows that opening it requests nothing.
        requested.clear();
        model->openNewerReleasePage();
        EXPECT_EQ(requested, row.page ? QStringList{*row.page} : QStringList{});
    }

    // A failure's own text becomes the sentence, unchanged.
    releaseAnswer = ToolFailure{QStringLiteral("GitHub didn’t return Dortania’s release list. Try again later.")};
    model->checkForNewerRelease(offer, {});
    harness.settle();
    EXPECT_EQ(model->releaseCheck(), QStringLiteral("GitHub didn’t return Dortania’s release list. Try again later."));
    EXPECT_FALSE(model->newerReleasePage());
}

} // namespace
} // namespace corbelan

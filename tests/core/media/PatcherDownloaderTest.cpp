/*
 * Drives a package download from start to its final state and checks the state, the saved file,
 * the registry and the staging folder together. Transfers come from a local HTTP server, a local
 * file or a scripted transport whose callbacks the test plays by hand. Verification work and
 * callbacks go into two held queues, so nothing moves on until a test runs them, which makes late
 * and out-of-order results repeatable. State changes are gathered in one list, so tests can also
 * check that nothing more was reported.
 */
#include "media/PatcherDownloader.h"

#include "HeldQueue.h"
#include "foundation/Sha256.h"
#include "media/CurlDownloadTransport.h"
#include "media/LocalFileTransport.h"
#include "media/PkgutilSignatureChecker.h"
#include "process/ProcessToolRunner.h"
#include "testing/FixtureSignatureChecking.h"
#include "testing/LocalHttpServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/xattr.h>

namespace corbelan {
namespace {

using Phase = PatcherDownloader::State::Phase;
using State = PatcherDownloader::State;

const QString kTeam = QStringLiteral("S74BDJXQMD");
// The /releases/download/ part matters: an offer whose address has /tag/ in that place is refused
// before any transfer starts.
const QByteArray kAssetPath = "/dortania/OpenCore-Legacy-Patcher/releases/download/2.4.1/OpenCore-Patcher.pkg";
// Whole seconds on purpose: the registry doesn't store fractions, so a time with milliseconds
// would not compare equal after loading.
const QDateTime kNow(QDate(2025, 1, 31), QTime(12, 34, 56), Qt::UTC);

// The rules of the real service, pointed at the test's own server.
const DownloadPolicy kLocalPolicy{QStringLiteral("http"), QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1")};

QByteArray packageBytes(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The product alone repeats every 256 bytes; the shifted index adds one for each block of
    // 2048. Byte 0 is 0 and byte 2048 is 1, so neighbouring blocks differ and a swapped or
    // repeated block changes the digest.
    for (qint64 index = 0; index < size; ++index)
        bytes[index] = static_cast<char>(index * 13 + (index >> 11));
    return bytes;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Empty when the attribute is missing, but also when the file can't be read or the value is longer
// than the 1024-byte buffer, since getxattr returns a negative size in each case.
std::optional<QByteArray> attribute(const QString &path, const char *name)
{
    char value[1024];
    const ssize_t size = ::getxattr(QFile::encodeName(path).constData(), name, value, sizeof value);
    return size < 0 ? std::nullopt : std::optional<QByteArray>(QByteArray(value, size));
}

// A transport that only records what it was asked, so a test can play the transfer's callbacks.
class ScriptedTransport final : public DownloadTransport
{
public:
    // Cancelling only sets a flag. Unlike a real transfer it sends no completion, so the test
    // decides if and when one arrives.
    struct Handle final : DownloadHandle
    {
        bool cancelled = false;
        void cancel() override { cancelled = true; }
    };

    // Never calls back by itself. The callbacks are moved into the list and the same handle is
    // both returned and kept, so the test can see a cancel made by the downloader.
    std::shared_ptr<DownloadHandle> start(const QString &url, RedirectRule allowRedirect,
                                          std::optional<qint64> maximumBytes, Progress progress,
                                          Completion completion) override
    {
        starts.append({url, std::move(allowRedirect), maximumBytes, std::move(progress), std::move(completion),
                       std::make_shared<Handle>()});
        return starts.last().handle;
    }

    struct Start
    {
        QString url;
        RedirectRule allowRedirect;
        std::optional<qint64> maximumBytes;
        Progress progress;
        Completion completion;
        std::shared_ptr<Handle> handle;
    };
    QList<Start> starts;
};

// Holds the server, the registry, the two queues and the collected reports. A test creates its
// downloader as a local variable, so it is destroyed before the members it works with.
class PatcherDownloaderTest : public testing::Test
{
protected:
    // Describes exactly the given bytes, so a server that returns them passes the size and digest
    // checks. Tests then change single fields to provoke one failure at a time.
    PatcherDownloadOffer offerFor(const QByteArray &bytes) const
    {
        PatcherDownloadOffer offer;
        offer.version = QStringLiteral("2.4.1");
        offer.channel = QStringLiteral("stable");
        offer.fileName = QStringLiteral("OpenCore-Patcher.pkg");
        offer.url = m_server.url(kAssetPath);
        offer.size = bytes.size();
        // Published in capitals: the comparison ignores case and the record is written in lower case.
        offer.sha256 = sha256Hex(bytes).toUpper();
        offer.releasePage = QStringLiteral("https://github.com/dortania/OpenCore-Legacy-Patcher/releases/tag/2.4.1");
        offer.signerTeam = kTeam;
        offer.allowedHosts = {QStringLiteral("127.0.0.1")};
        return offer;
    }

    // Fills in what a test leaves out: a signature check that reports the expected team, and a
    // free-space answer of "unknown", which doesn't stop a download. The clock is fixed at kNow,
    // so records can be compared as a whole.
    std::shared_ptr<PatcherDownloader> downloader(std::shared_ptr<DownloadTransport> transport,
                                                  std::shared_ptr<const PackageSignatureChecking> signatures = {},
                                                  PatcherDownloader::FreeSpace freeSpace = {})
    {
        if (!signatures)
            signatures = std::make_shared<FixtureSignatureChecking>(FixtureSignatureChecking::signedBy(kTeam));
        if (!freeSpace)
            freeSpace = [](const QString &) { return std::nullopt; };
        // Two separate queues let a test hold back verification while callbacks are delivered, or
        // the reverse.
        auto made = PatcherDownloader::create({std::move(transport), m_registry, std::move(signatures),
                                               std::move(freeSpace), m_verify.dispatcher(), m_callbacks.dispatcher(),
                                               kLocalPolicy, [] { return kNow; }});
        // The reports of each downloader made in a test go into the same list, in the order they
        // happen.
        made->setOnChange([this](const State &state) { m_reports.append(state); });
        return made;
    }

    std::shared_ptr<CurlDownloadTransport> curl() const { return std::make_shared<CurlDownloadTransport>(m_staging); }

    // Delivers the transfer's results and runs verification until the download settles.
    void settle(PatcherDownloader &subject)
    {
        while (subject.state().phase == Phase::Downloading || subject.state().phase == Phase::Verifying) {
            // Runs waiting verification work first. Once that queue is empty, the outcome can only
            // arrive as a callback, so the loop turns to the other queue and waits there.
            if (subject.state().phase == Phase::Verifying && m_verify.runOne())
                continue;
            m_callbacks.waitFor(1);
            m_callbacks.runOne();
        }
    }

    // Hidden files are included so that a leftover partial file with a leading dot is noticed too.
    // A staging folder that was never created counts as empty.
    [[nodiscard]] QStringList staged() const { return QDir(m_staging).entryList(QDir::Files | QDir::Hidden); }

    // The folder comes first because the paths below are built from it, and members are
    // initialised in the order of declaration.
    QTemporaryDir m_folder;
    QString m_staging = m_folder.filePath(QStringLiteral("cache/Tessary-download"));
    QString m_destination = m_folder.filePath(QStringLiteral("Downloads/OpenCore-Patcher-2.4.1.pkg"));
    PatcherDownloadRegistry m_registry{m_folder.filePath(QStringLiteral("data/Downloads.json"))};
    LocalHttpServer m_server;
    HeldQueue m_verify;
    HeldQueue m_callbacks;
    QList<State> m_reports;

    // Creates the destination folder only. The staging and data folders are left for the code
    // under test to create.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(QFileInfo(m_destination).path())); }
};

TEST_F(PatcherDownloaderTest, SavesVerifiesRecordsAndMarksADownload)
{
    // The extra five bytes keep the size off a whole MiB, so the last piece of the transfer is a
    // short one.
    const QByteArray bytes = packageBytes(3 * 1024 * 1024 + 5);
    // The relative Location stays on the same host, which the redirect rule allows. The record
    // below must still name the offer's address and not the one redirected to.
    m_server.setRoute(kAssetPath, {302, {}, {}, {{"Location", "/asset"}}, true, {}, {}});
    m_server.setRoute("/asset", {200, bytes, {}, {}, true, {}, {}});
    const PatcherDownloadOffer offer = offerFor(bytes);
    auto subject = downloader(curl());

    subject->start(offer, m_destination);
    settle(*subject);

    ASSERT_EQ(subject->state().phase, Phase::Finished) << subject->state().message.toStdString();
    const PatcherDownloadRecord expected{offer.version,
                                         offer.channel,
                                         m_destination,
                                         sha256Hex(bytes),
                                         offer.size,
                                         offer.url,
                                         FixtureSignatureChecking::signedBy(kTeam).signer,
                                         kNow};
    EXPECT_EQ(subject->state().record, expected);
    EXPECT_EQ(m_registry.load(), QList<PatcherDownloadRecord>{expected});
    EXPECT_EQ(readAll(m_destination), bytes);
    EXPECT_TRUE(staged().isEmpty());
    // The package must be the only entry, hidden files included, so no temporary file may stay
    // beside it after the save.
    EXPECT_EQ(QDir(QFileInfo(m_destination).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(m_destination).fileName()});
    EXPECT_EQ(attribute(m_destination, "user.xdg.origin.url"), offer.url.toUtf8());
    EXPECT_EQ(attribute(m_destination, "user.xdg.referrer.url"), offer.releasePage.toUtf8());
    // The number of progress reports in between is left open. Only the first report, the one
    // before last and the final state are fixed.
    ASSERT_GE(m_reports.size(), 3);
    EXPECT_EQ(m_reports.first(), State::downloading(0, offer.size));
    EXPECT_EQ(m_reports.at(m_reports.size() - 2), State::verifying());
}

TEST_F(PatcherDownloaderTest, EndsWithTheSentenceOfEachFailure)
{
    const QByteArray bytes = packageBytes(4096);
    struct Case
    {
        const char *name;
        LocalHttpServer::Route route;
        bool wrongDigest;
        QString message;
    };
    // The refused redirect leads to the same machine under the name localhost, which is not an
    // allowed host; it isn't followed, so the 302 itself becomes the failure. The oversized case
    // sends 4097 bytes for an offer of 4096, one byte being enough to stop it.
    const Case cases[] = {
        {"refused_redirect",
         {302,
          {},
          {},
          {{"Location", m_server.url("/elsewhere").replace("127.0.0.1", "localhost").toUtf8()}},
          true,
          {},
          {}},
         false,
         QStringLiteral("GitHub returned HTTP 302 for the package.")},
        {"not_found",
         {404, "gone", {}, {}, true, {}, {}},
         false,
         QStringLiteral("GitHub returned HTTP 404 for the package.")},
        {"bad_digest",
         {200, bytes, {}, {}, true, {}, {}},
         true,
         QStringLiteral("The file’s SHA-256 doesn’t match Dortania’s published digest. It was deleted and not saved.")},
        {"larger_than_published",
         {200, bytes + "x", {}, {}, false, {}, {}},
         false,
         QStringLiteral("The download grew larger than the package Dortania published, so Tessary stopped it. "
                        "Nothing was saved.")},
        {"connection_dropped",
         {200, bytes, {}, {}, true, {}, 100},
         false,
         QStringLiteral("The download stopped because this Mac is offline. Nothing was saved. Try again when "
                        "you’re connected.")},
    };
    // The rows share the destination, the staging folder and the registry, so a file or record
    // left by one row would also fail the rows after it.
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        m_server.setRoute(kAssetPath, row.route);
        PatcherDownloadOffer offer = offerFor(bytes);
        if (row.wrongDigest)
            offer.sha256 = QString(64, QLatin1Char('0'));
        auto subject = downloader(curl());
        subject->start(offer, m_destination);
        settle(*subject);
        EXPECT_EQ(subject->state(), State::failed(row.message));
        EXPECT_TRUE(staged().isEmpty());
        EXPECT_FALSE(QFile::exists(m_destination));
        EXPECT_TRUE(m_registry.load().isEmpty());
    }
}

TEST_F(PatcherDownloaderTest, WithoutPkgutilNothingVerifiesOnThisSystem)
{
    // Where the tool exists the check could really run, and the expected sentence would no longer
    // hold.
    if (QFile::exists(QStringLiteral("/usr/sbin/pkgutil")))
        GTEST_SKIP() << "pkgutil exists here";
    const QByteArray bytes = packageBytes(2048);
    m_server.setRoute(kAssetPath, {200, bytes, {}, {}, true, {}, {}});
    const ProcessToolRunner runner;
    auto subject = downloader(curl(), std::make_shared<PkgutilSignatureChecker>(runner));
    subject->start(offerFor(bytes), m_destination);
    settle(*subject);
    // A check that can't run counts as a failure, not as a pass: the file is removed just as it is
    // after a bad signature.
    EXPECT_EQ(subject->state(), State::failed(QStringLiteral(
                                    "The package signature couldn’t be checked. It was deleted and not saved.")));
    EXPECT_FALSE(QFile::exists(m_destination));
}

TEST_F(PatcherDownloaderTest, CancelStopsTheTransferAndLateCallbacksChangeNothing)
{
    const QByteArray bytes = packageBytes(qint64{4} * 1024 * 1024);
    // Held after 1.5 MiB: exactly one progress report (one per MiB) comes before the cancel.
    m_server.setRoute(kAssetPath, {200, bytes, {}, {}, true, 3 * 512 * 1024, {}});
    auto subject = downloader(curl());
    subject->start(offerFor(bytes), m_destination);

    m_callbacks.waitFor(1); // that progress report, not yet delivered
    // Takes effect at once, before any queued callback has run.
    subject->cancel();
    EXPECT_EQ(subject->state(), State::cancelled());
    const qsizetype reports = m_reports.size();

    m_callbacks.waitFor(2); // the transfer's own end, a cancellation
    m_server.release();
    // Delivers both the progress report and the transfer's end after the cancel. Neither may
    // change the state or add a report, which is why the number of reports was taken beforehand.
    m_callbacks.runAll();
    EXPECT_EQ(subject->state(), State::cancelled());
    EXPECT_EQ(m_reports.size(), reports);
    EXPECT_TRUE(staged().isEmpty());
    EXPECT_EQ(m_verify.size(), 0u);
}

TEST_F(PatcherDownloaderTest, StaleResultsAreDroppedAndTheirFilesDeleted)
{
    auto transport = std::make_shared<ScriptedTransport>();
    const QByteArray bytes = packageBytes(10);
    auto subject = downloader(transport);
    subject->start(offerFor(bytes), m_destination);
    ASSERT_EQ(transport->starts.size(), 1);
    // The offer's size is handed to the transport as the upper bound, so a body that is too long
    // can be stopped during the transfer.
    EXPECT_EQ(transport->starts.first().maximumBytes, bytes.size());
    // The rule looks at the host and not at the release path: /x on the allowed address passes,
    // while localhost is refused although it normally means the same machine.
    EXPECT_TRUE(transport->starts.first().allowRedirect(m_server.url("/x")));
    EXPECT_FALSE(transport->starts.first().allowRedirect(QStringLiteral("http://localhost/x")));

    // Starting again while downloading is ignored.
    subject->start(offerFor(bytes), m_destination);
    EXPECT_EQ(transport->starts.size(), 1);
    EXPECT_EQ(m_reports.size(), 1);

    subject->cancel();
    EXPECT_TRUE(transport->starts.first().handle->cancelled);
    const QString late = m_folder.filePath(QStringLiteral("late.partial"));
    // Stands in for the partial file a transport hands over. From then on the receiver has to
    // delete it, even when the result is no longer wanted.
    QFile(late).open(QIODevice::WriteOnly);
    transport->starts.first().progress(5, 10);
    transport->starts.first().completion(StagedDownload{late, std::nullopt});
    m_callbacks.runAll();
    EXPECT_EQ(m_reports, (QList<State>{State::downloading(0, 10), State::cancelled()}));
    EXPECT_FALSE(QFile::exists(late));

    // A cancellation the person did not ask for also ends as cancelled.
    subject->start(offerFor(bytes), m_destination);
    transport->starts.last().completion(TransferError::cancelled());
    m_callbacks.runAll();
    EXPECT_EQ(subject->state(), State::cancelled());

    // A result that arrives after the downloader is gone only deletes its file.
    subject->start(offerFor(bytes), m_destination);
    // Copied so that it can be called after the reset. The callback must not own the downloader,
    // or the reset would not destroy it and this case would not be tested.
    const auto orphan = transport->starts.last().completion;
    subject.reset();
    QFile(late).open(QIODevice::WriteOnly);
    // The queue is not run afterwards, so the file has to be deleted during this very call.
    orphan(StagedDownload{late, std::nullopt});
    EXPECT_FALSE(QFile::exists(late));
}

TEST_F(PatcherDownloaderTest, RefusesUnofficialOffersAndFoldersWithoutRoom)
{
    auto transport = std::make_shared<ScriptedTransport>();
    PatcherDownloadOffer offer = offerFor(packageBytes(10));
    // Only the number is changed. The scripted transport moves no data, so the large size needs no
    // matching bytes.
    offer.size = 912'534'567;
    const qint64 needed = offer.size + PatcherDownloader::kFreeSpaceMargin;
    std::optional<qint64> free;
    // Captures the variable by reference, so assigning to it changes the answer for the next
    // start. The check asks about the destination's folder, not the staging folder.
    auto subject = downloader(transport, {}, [&](const QString &folder) {
        EXPECT_EQ(folder, QFileInfo(m_destination).path());
        return free;
    });

    PatcherDownloadOffer tagPage = offer;
    tagPage.url.replace(QStringLiteral("/download/"), QStringLiteral("/tag/"));
    // The free space is still unknown here, so the form of the address is the only reason to
    // refuse.
    subject->start(tagPage, m_destination);
    EXPECT_EQ(subject->state(), State::failed(QStringLiteral(
                                    "This isn’t an official Dortania release download, so Tessary won’t fetch it.")));

    // One byte below the package plus its margin is refused, and exactly that amount is accepted
    // further down. The message counts in decimal megabytes: 912,534,567 bytes read as 912.5 MB.
    free = needed - 1;
    subject->start(offer, m_destination);
    EXPECT_EQ(subject->state(),
              State::failed(QStringLiteral("There isn’t enough free space for the 912.5 MB package in that folder.")));
    EXPECT_TRUE(transport->starts.isEmpty());

    free = needed;
    subject->start(offer, m_destination);
    EXPECT_EQ(subject->state().phase, Phase::Downloading);
    // Needed before the next start, because a start during a running download is ignored.
    subject->cancel();
    free = std::nullopt;
    subject->start(offer, m_destination);
    EXPECT_EQ(subject->state().phase, Phase::Downloading);
    // One start for the exact fit and one for the unknown free space; the two refusals never
    // reached the transport.
    EXPECT_EQ(transport->starts.size(), 2);
}

TEST_F(PatcherDownloaderTest, LocalTransportSavesOverAnEarlierPackageButNotIntoAFolder)
{
    const QByteArray bytes = packageBytes(300'000);
    const QString source = m_folder.filePath(QStringLiteral("source.pkg"));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing writes out buffered bytes, so the transport reads the complete source.
    file.close();
    QFile earlier(m_destination);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier package");
    earlier.close();

    // The first round replaces an unrelated earlier file and the second replaces the package just
    // saved. One record remains, since the registry keeps one per path.
    for (int round = 0; round < 2; ++round) {
        auto subject = downloader(std::make_shared<LocalFileTransport>(source, m_staging, 100'000));
        subject->start(offerFor(bytes), m_destination);
        settle(*subject);
        ASSERT_EQ(subject->state().phase, Phase::Finished) << subject->state().message.toStdString();
    }
    EXPECT_EQ(readAll(m_destination), bytes);
    ASSERT_EQ(m_registry.load().size(), 1);
    EXPECT_EQ(m_registry.load().first().path, m_destination);
    EXPECT_TRUE(staged().isEmpty());
    // Only the staged files go away; the folder itself stays.
    EXPECT_TRUE(QDir(m_staging).exists());
    EXPECT_EQ(attribute(m_destination, "user.xdg.origin.url"), offerFor(bytes).url.toUtf8());

    const QString folder = m_folder.filePath(QStringLiteral("Downloads/A folder.pkg"));
    ASSERT_TRUE(QDir().mkpath(folder));
    auto subject = downloader(std::make_shared<LocalFileTransport>(source, m_staging, 100'000));
    // The destination is a directory with a package-like name. Transfer and verification succeed
    // and only the final save fails, so the staged file has to be cleaned up on this path as well.
    subject->start(offerFor(bytes), folder);
    settle(*subject);
    EXPECT_EQ(subject->state(), State::failed(QStringLiteral("The verified package couldn’t be saved: The chosen "
                                                             "destination is not a regular package file. Choose "
                                                             "another filename.")));
    EXPECT_TRUE(staged().isEmpty());
}

TEST(PatcherDownloaderDescribeTest, WordsTransferErrors)
{
    // The text "detail" appears in a result only when the code has no sentence of its own, so it
    // shows which wording was chosen.
    const auto network = [](int code) {
        return PatcherDownloader::describe({TransferError::Domain::Network, code, QStringLiteral("detail")});
    };
    EXPECT_EQ(network(TransferError::kNetworkConnectionLost),
              QStringLiteral("The download stopped because this Mac is offline. Nothing was saved. Try again when "
                             "you’re connected."));
    EXPECT_EQ(network(TransferError::kTooManyRedirects),
              QStringLiteral("The download was redirected somewhere other than GitHub, so Tessary stopped it."));
    EXPECT_EQ(network(TransferError::kCannotFindHost),
              QStringLiteral("Tessary couldn’t reach GitHub. Nothing was saved."));
    EXPECT_EQ(network(TransferError::kTimedOut),
              QStringLiteral("GitHub stopped responding. Nothing was saved. Try again."));
    EXPECT_EQ(network(TransferError::kBadServerResponse),
              QStringLiteral("The connection to GitHub failed: its answer couldn’t be read. Nothing was saved. Try "
                             "again."));
    // This code has no sentence of its own, so the transport's text is put behind a general
    // opening.
    EXPECT_EQ(network(TransferError::kSecureConnectionFailed), QStringLiteral("The download failed: detail"));
    // In the Transfer domain the message is already a whole sentence and is passed on unchanged,
    // without the code.
    EXPECT_EQ(PatcherDownloader::describe({TransferError::Domain::Transfer, 404, QStringLiteral("GitHub said no.")}),
              QStringLiteral("GitHub said no."));
}

} // namespace
} // namespace corbelan

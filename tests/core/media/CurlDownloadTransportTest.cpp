/*
 * Downloads from a local HTTP server through CurlDownloadTransport and checks both the reported
 * result and what remains in the staging folder. A test sets its routes first and then calls
 * fetch(), which starts a transfer, blocks on a promise until the completion callback fills it,
 * and returns the result with the recorded progress. Success yields a staged file and its digest,
 * failure a TransferError. The cancellation test drives the transport itself because it must act
 * while the transfer is still open.
 */
#include "media/CurlDownloadTransport.h"

#include "foundation/Sha256.h"
#include "testing/LocalHttpServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>

namespace corbelan {
namespace {

struct Outcome
{
    TransferResult result;
    // Pairs of bytes received and expected total; the total is nullopt when the server announced
    // no length.
    QList<std::pair<qint64, std::optional<qint64>>> progress;
};

class CurlDownloadTransportTest : public testing::Test
{
protected:
    // Runs one transfer to its end; the completion is awaited without a time limit.
    Outcome fetch(const QByteArray &path, const std::function<bool(const QString &)> &allow = {},
                  std::optional<qint64> maximumBytes = std::nullopt)
    {
        CurlDownloadTransport transport(m_staging);
        // Shared with the progress callback, so the list lives as long as the callback does. The
        // promise can be captured by reference because fetch() does not return before it is
        // fulfilled.
        auto progress = std::make_shared<QList<std::pair<qint64, std::optional<qint64>>>>();
        std::promise<TransferResult> done;
        auto handle = transport.start(
            m_server.url(path), allow, maximumBytes,
            [progress](qint64 received, std::optional<qint64> expected) {
                progress->append({received, expected});
            },
            [&done](TransferResult result) { done.set_value(std::move(result)); });
        TransferResult result = done.get_future().get();
        return {std::move(result), *progress};
    }

    // Lists hidden and system entries too, since a leftover with a leading dot would otherwise go
    // unnoticed. A staging folder that was never created also gives an empty list.
    [[nodiscard]] QStringList staged() const
    {
        return QDir(m_staging).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    static QByteArray body(qint64 size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        // The first term repeats every 256 bytes and the second adds one per 512-byte block: index
        // 0 gives 0, index 1 gives 31, and index 512 gives 1 where the first term alone would give
        // 0 again. A lost or swapped block therefore changes the content and the digest.
        for (qint64 index = 0; index < size; ++index)
            bytes[index] = static_cast<char>(index * 31 + (index >> 9));
        return bytes;
    }

    QTemporaryDir m_folder;
    // Must be declared after m_folder, whose path it uses during initialization. The "cache"
    // parent is not created here, so the transport has to make the whole path.
    QString m_staging = m_folder.filePath(QStringLiteral("cache/Tessary-download"));
    LocalHttpServer m_server;
};

TEST_F(CurlDownloadTransportTest, StreamsA200IntoAPrivateStagingFileWithItsDigest)
{
    // 5,242,883 bytes: the three extra bytes leave a partial last chunk for buffers of any
    // power-of-two size above two.
    const QByteArray bytes = body(5 * 1024 * 1024 + 3);
    m_server.setRoute("/package.pkg", {200, bytes, {}, {}, true, {}, {}});

    const Outcome outcome = fetch("/package.pkg");

    ASSERT_TRUE(std::holds_alternative<StagedDownload>(outcome.result));
    const StagedDownload staged = std::get<StagedDownload>(outcome.result);
    EXPECT_EQ(QFileInfo(staged.path).path(), m_staging);
    EXPECT_TRUE(QFileInfo(staged.path)
                    .fileName()
                    .contains(QRegularExpression(
                        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.partial$"))));
    QFile file(staged.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    EXPECT_EQ(staged.sha256, sha256Hex(bytes));
    // Qt keeps group permissions in the 0x0070 bits and those of others in 0x0007, so a zero
    // result means that only the owner has access.
    EXPECT_EQ(QFileInfo(m_staging).permissions() & 0x0077, QFileDevice::Permissions());
    ASSERT_FALSE(outcome.progress.isEmpty());
    EXPECT_EQ(outcome.progress.last(), (std::pair<qint64, std::optional<qint64>>{bytes.size(), bytes.size()}));
    EXPECT_TRUE(m_server.requests().first().userAgent.startsWith("Tessary (+https://"));

    // A second download gets a file of its own.
    const Outcome again = fetch("/package.pkg");
    ASSERT_TRUE(std::holds_alternative<StagedDownload>(again.result));
    EXPECT_NE(std::get<StagedDownload>(again.result).path, staged.path);
}

TEST_F(CurlDownloadTransportTest, AnUnannouncedLengthGivesProgressWithoutATotal)
{
    // The false in this route keeps the server from announcing the length, so every progress call
    // must come without a total.
    m_server.setRoute("/package.pkg", {200, body(2 * 1024 * 1024), {}, {}, false, {}, {}});
    const Outcome outcome = fetch("/package.pkg");
    ASSERT_TRUE(std::holds_alternative<StagedDownload>(outcome.result));
    ASSERT_FALSE(outcome.progress.isEmpty());
    for (const auto &[received, expected] : outcome.progress)
        EXPECT_EQ(expected, std::nullopt);
}

TEST_F(CurlDownloadTransportTest, FollowsOnlyRedirectsTheRuleAllows)
{
    const QByteArray bytes = body(1000);
    m_server.setRoute("/start", {302, "moved", {}, {{"Location", "/final"}}, true, {}, {}});
    m_server.setRoute("/final", {200, bytes, {}, {}, true, {}, {}});
    QStringList asked;
    // Builds a redirect rule with a fixed answer that also records each URL it is asked about. The
    // answer is captured by value because the parameter is gone once the outer lambda returns;
    // asked is shared by reference so the test can read it.
    const auto rule = [&](bool answer) {
        return [&asked, answer](const QString &url) {
            asked.append(url);
            return answer;
        };
    };

    const Outcome refused = fetch("/start", rule(false));
    // The server sent the relative "/final", yet the rule is shown the absolute URL, which is what
    // a check on scheme and host needs. The starting URL is not put to the rule.
    EXPECT_EQ(asked, QStringList{m_server.url("/final")});
    ASSERT_TRUE(std::holds_alternative<TransferError>(refused.result));
    EXPECT_EQ(std::get<TransferError>(refused.result).message,
              QStringLiteral("GitHub returned HTTP 302 for the package."));
    // The body of the refused 302, "moved", must not end up as a staged file.
    EXPECT_TRUE(staged().isEmpty());

    const Outcome followed = fetch("/start", rule(true));
    ASSERT_TRUE(std::holds_alternative<StagedDownload>(followed.result));
    EXPECT_EQ(std::get<StagedDownload>(followed.result).sha256, sha256Hex(bytes));

    // Without a rule nothing is followed.
    EXPECT_TRUE(std::holds_alternative<TransferError>(fetch("/start").result));
}

TEST_F(CurlDownloadTransportTest, FailuresLeaveNothingStaged)
{
    // Announces 3 MiB but breaks off after 1 MiB, so the loss shows up in the middle of the body.
    m_server.setRoute("/dropped", {200, body(3 * 1024 * 1024), {}, {}, true, {}, 1024 * 1024});
    m_server.setRoute("/large", {200, body(2048), {}, {}, true, {}, {}});
    // Same size as "/large" but without an announced length, so the excess can be noticed only
    // while the body arrives.
    m_server.setRoute("/growing", {200, body(2048), {}, {}, false, {}, {}});
    struct Case
    {
        QByteArray path;
        std::optional<qint64> limit;
        TransferError::Domain domain;
        int code;
        QString message;
    };
    const QString tooLarge = QStringLiteral(
        "The download grew larger than the package Dortania published, so Tessary stopped it. Nothing was saved.");
    // A limit of 2047 against a body of 2048 bytes tests the boundary by a single byte. "/missing"
    // has no route and is answered with 404, which becomes the error code; the size errors carry
    // code 0. An empty message means the text is not compared.
    const Case cases[] = {
        {"/missing", std::nullopt, TransferError::Domain::Transfer, 404,
         QStringLiteral("GitHub returned HTTP 404 for the package.")},
        {"/dropped", std::nullopt, TransferError::Domain::Network, TransferError::kNetworkConnectionLost, {}},
        {"/large", 2047, TransferError::Domain::Transfer, 0, tooLarge},
        {"/growing", 2047, TransferError::Domain::Transfer, 0, tooLarge},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.path.toStdString());
        const Outcome outcome = fetch(row.path, {}, row.limit);
        ASSERT_TRUE(std::holds_alternative<TransferError>(outcome.result));
        const TransferError error = std::get<TransferError>(outcome.result);
        EXPECT_EQ(error.domain, row.domain);
        EXPECT_EQ(error.code, row.code);
        if (!row.message.isEmpty()) {
            EXPECT_EQ(error.message, row.message);
        }
        EXPECT_TRUE(staged().isEmpty());
    }
}

TEST_F(CurlDownloadTransportTest, CancellingAHeldTransferCompletesWithMinus999)
{
    // The server stops after 2 MiB of 4 and holds the connection, so the transfer cannot finish
    // before it is cancelled.
    m_server.setRoute("/slow", {200, body(4 * 1024 * 1024), {}, {}, true, 2 * 1024 * 1024, {}});
    CurlDownloadTransport transport(m_staging);
    std::promise<void> firstProgress;
    std::atomic<int> progressCalls{0};
    std::promise<TransferResult> done;
    auto handle = transport.start(
        m_server.url("/slow"), {}, std::nullopt,
        [&](qint64, std::optional<qint64>) {
            // A promise can be fulfilled once and throws on a second attempt, so only the first
            // progress call sets it.
            if (progressCalls++ == 0)
                firstProgress.set_value();
        },
        [&](TransferResult result) { done.set_value(std::move(result)); });
    firstProgress.get_future().wait();
    handle->cancel();
    const TransferResult result = done.get_future().get();
    // Released only after the result is in, which shows that cancelling does not depend on the
    // server sending more.
    m_server.release();

    ASSERT_TRUE(std::holds_alternative<TransferError>(result));
    EXPECT_TRUE(std::get<TransferError>(result).isCancellation());
    EXPECT_EQ(std::get<TransferError>(result).code, -999);
    EXPECT_TRUE(staged().isEmpty());
}

TEST_F(CurlDownloadTransportTest, RefusesAStagingFolderThatIsALink)
{
    ASSERT_TRUE(QDir().mkpath(m_folder.filePath(QStringLiteral("elsewhere"))));
    // The parent folder has to exist before the link can be created inside it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(m_staging).path()));
    ASSERT_TRUE(QFile::link(m_folder.filePath(QStringLiteral("elsewhere")), m_staging));
    m_server.setRoute("/package.pkg", {200, body(10), {}, {}, true, {}, {}});

    const Outcome outcome = fetch("/package.pkg");

    ASSERT_TRUE(std::holds_alternative<TransferError>(outcome.result));
    EXPECT_EQ(std::get<TransferError>(outcome.result).domain, TransferError::Domain::File);
    // The link target exists and could have taken the file, so an empty folder shows that the link
    // was not followed. The check on requests below shows that the refusal comes before the server
    // is contacted.
    EXPECT_TRUE(QDir(m_folder.filePath(QStringLiteral("elsewhere"))).isEmpty());
    EXPECT_TRUE(m_server.requests().isEmpty());
}

} // namespace
} // namespace corbelan

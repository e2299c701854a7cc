#include "media/PatcherReleaseCheck.h"

#include "media/PatcherDownloadOffer.h"
#include "testing/LocalHttpServer.h"

#include "CaseName.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace corbelan {
namespace {

const QString kPage = QStringLiteral("https://github.com/dortania/OpenCore-Legacy-Patcher/releases/tag/");
const QByteArray kApiPath = "/repos/dortania/OpenCore-Legacy-Patcher/releases";

// Builds a valid row, then applies the overrides and finally the removals, so a key named in both
// ends up missing. The tag also goes into the page address, so a strange tag makes a strange
// address unless html_url is overridden.
QJsonObject row(const QString &tag, const QJsonObject &overrides = {}, const QStringList &removed = {})
{
    QJsonObject object{{QStringLiteral("tag_name"), tag},
                       {QStringLiteral("html_url"), kPage + tag},
                       {QStringLiteral("prerelease"), false},
                       {QStringLiteral("draft"), false},
                       {QStringLiteral("published_at"), QStringLiteral("2025-01-10T08:00:00Z")}};
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        object.insert(it.key(), it.value());
    for (const QString &key : removed)
        object.remove(key);
    return object;
}

QByteArray answer(const QJsonArray &rows)
{
    return QJsonDocument(rows).toJson(QJsonDocument::Compact);
}

// A missing list and an empty one both give no versions, so tests that care about the difference
// look at the result of parse itself.
QStringList versions(const std::optional<QList<UpstreamPatcherRelease>> &releases)
{
    QStringList result;
    for (const UpstreamPatcherRelease &release : releases.value_or(QList<UpstreamPatcherRelease>{}))
        result.append(release.version);
    return result;
}

// A bad row is left out without spoiling the rest of the answer. A tag of 32 characters is kept
// and one of 33 is not, and a missing draft key counts as "not a draft".
TEST(PatcherReleaseCheckParseTest, KeepsOnlyGenuineReleaseRows)
{
    const PatcherReleaseCheck check;
    // The row with a line break in its tag gets a good page address, so that only the tag can be
    // the reason to drop it. The rows with a foreign host, plain http or another repository have
    // an acceptable tag and fail by their address.
    const QJsonArray rows{
        row(QStringLiteral("2.4.1")),
        row(QStringLiteral("draft"), {{QStringLiteral("draft"), true}}),
        row(QStringLiteral("no-draft-key"), {}, {QStringLiteral("draft")}),
        row(QString(33, QLatin1Char('1'))),
        row(QString(32, QLatin1Char('1'))),
        row(QStringLiteral("2.4.2\n"), {{QStringLiteral("html_url"), kPage + QStringLiteral("2.4.2")}}),
        row(QStringLiteral("2.5.0-beta1")),
        row(QStringLiteral("with blank")),
        row(QStringLiteral("a/b")),
        row(QStringLiteral("1.0+x")),
        row(QStringLiteral("other-host"),
            {{QStringLiteral("html_url"),
              QStringLiteral("https://example.com/dortania/OpenCore-Legacy-Patcher/releases/tag/x")}}),
        row(QStringLiteral("plain-http"),
            {{QStringLiteral("html_url"),
              QStringLiteral("http://github.com/dortania/OpenCore-Legacy-Patcher/releases/tag/x")}}),
        row(QStringLiteral("other-repo"),
            {{QStringLiteral("html_url"), QStringLiteral("https://github.com/dortania/Other/releases/tag/x")}}),
        row(QStringLiteral("tag-number"), {{QStringLiteral("tag_name"), 5}}),
    };
    EXPECT_EQ(versions(check.parse(answer(rows))),
              (QStringList{QStringLiteral("2.4.1"), QStringLiteral("no-draft-key"), QString(32, QLatin1Char('1')),
                           QStringLiteral("2.5.0-beta1")}));
}

// Doubt counts as prerelease: a missing key and the text "false" both read as true, since only a
// real JSON false clears the flag. A date that can't be read, or has fractions of a second, leaves
// the date empty but keeps the row.
TEST(PatcherReleaseCheckParseTest, ReadsPrereleaseAndDates)
{
    const PatcherReleaseCheck check;
    const auto releases = check.parse(answer({
        row(QStringLiteral("a"), {}, {QStringLiteral("prerelease")}),
        row(QStringLiteral("b"), {{QStringLiteral("prerelease"), QStringLiteral("false")}}),
        row(QStringLiteral("c"), {{QStringLiteral("published_at"), QStringLiteral("yesterday")}}),
        row(QStringLiteral("d"), {{QStringLiteral("published_at"), QStringLiteral("2025-01-10T08:00:00.5Z")}}),
        row(QStringLiteral("e")),
    }));
    ASSERT_TRUE(releases);
    // Stops the test before the at() calls below, which need five entries.
    ASSERT_EQ(releases->size(), 5);
    EXPECT_TRUE(releases->at(0).prerelease);
    EXPECT_TRUE(releases->at(1).prerelease);
    EXPECT_EQ(releases->at(2).publishedAt, std::nullopt);
    EXPECT_EQ(releases->at(3).publishedAt, std::nullopt);
    EXPECT_EQ(releases->at(4),
              (UpstreamPatcherRelease{QStringLiteral("e"), false, QDateTime(QDate(2025, 1, 10), QTime(8, 0), Qt::UTC),
                                      kPage + QStringLiteral("e")}));
}

TEST(PatcherReleaseCheckParseTest, ExaminesTheFirstTwentyRowsOnly)
{
    const PatcherReleaseCheck check;
    QJsonArray many;
    for (int index = 0; index < 25; ++index)
        many.append(row(QStringLiteral("1.%1").arg(index)));
    EXPECT_EQ(check.parse(answer(many))->size(), 20);

    QJsonArray draftsFirst;
    // Rows 0 to 19 are drafts and rows 20 to 24 are good, yet the result is empty. The limit
    // therefore counts rows looked at, not rows kept.
    for (int index = 0; index < 25; ++index)
        draftsFirst.append(row(QStringLiteral("1.%1").arg(index), {{QStringLiteral("draft"), index < 20}}));
    EXPECT_EQ(check.parse(answer(draftsFirst))->size(), 0);

    // An answer that isn't a list of objects gives no result at all, while an empty list is a
    // valid answer with no releases.
    EXPECT_EQ(check.parse("{}"), std::nullopt);
    EXPECT_EQ(check.parse("[1, 2]"), std::nullopt);
    EXPECT_EQ(check.parse("not json"), std::nullopt);
    EXPECT_EQ(check.parse("[]")->size(), 0);
}

TEST(PatcherReleaseCheckTest, UnreviewedKeepsNewerReleasesInOrder)
{
    const QDateTime newest(QDate(2025, 1, 10), QTime(8, 0), Qt::UTC);
    const auto release = [](const char *version, std::optional<QDateTime> date) {
        return UpstreamPatcherRelease{QString::fromUtf8(version), false, date, {}};
    };
    // Listed out of date order, so the expected results show that the given order is kept. 2.4.1
    // has the latest date of them and still goes, because it has been reviewed.
    const QList<UpstreamPatcherRelease> releases{release("2.6.0", newest.addDays(2)),
                                                 release("2.4.1", newest.addDays(3)), release("2.5.0", newest),
                                                 release("undated", std::nullopt), release("2.5.1", newest.addSecs(1))};
    const QStringList reviewed{QStringLiteral("2.4.1")};

    // The date must be strictly later: 2.5.0 with the same time is dropped and 2.5.1, one second
    // later, stays. A release without a date can't be shown to be newer and is dropped too.
    EXPECT_EQ(versions(PatcherReleaseCheck::unreviewed(releases, reviewed, newest)),
              (QStringList{QStringLiteral("2.6.0"), QStringLiteral("2.5.1")}));
    // Without a date to compare with, the date rule falls away and only the reviewed version is
    // removed, so the undated release stays.
    EXPECT_EQ(versions(PatcherReleaseCheck::unreviewed(releases, reviewed, std::nullopt)),
              (QStringList{QStringLiteral("2.6.0"), QStringLiteral("2.5.0"), QStringLiteral("undated"),
                           QStringLiteral("2.5.1")}));
    EXPECT_TRUE(PatcherReleaseCheck::unreviewed({}, reviewed, newest).isEmpty());
}

class PatcherReleaseCheckFetchTest : public testing::Test
{
protected:
    LocalHttpServer m_server;
    // The real rules, pointed at the test's own server; pages keep the form of the web host.
    PatcherReleaseCheck m_check{{QStringLiteral("http"), QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1")}};

    // Sets just the address and the allowed hosts; the other fields of the offer keep their
    // defaults.
    PatcherDownloadOffer offer(const QString &api) const
    {
        PatcherDownloadOffer result;
        result.releasesApi = api;
        result.allowedHosts = {QStringLiteral("127.0.0.1")};
        return result;
    }
};

// Overrides the page address because row() writes one on github.com, which the fixture's local
// rules would refuse. The address has no port, although the server itself is reached through one.
QByteArray localRows(int count)
{
    QJsonArray rows;
    for (int index = 0; index < count; ++index) {
        const QString tag = QStringLiteral("2.%1.0").arg(index);
        rows.append(
            row(tag, {{QStringLiteral("html_url"),
                       QStringLiteral("http://127.0.0.1/dortania/OpenCore-Legacy-Patcher/releases/tag/") + tag}}));
    }
    return answer(rows);
}

TEST_F(PatcherReleaseCheckFetchTest, ReadsTheListFromA200)
{
    // Serves 25 rows, so the 20 expected below show that the row limit also holds for a fetched
    // list.
    m_server.setRoute(kApiPath + "?per_page=10", {200, localRows(25), {}, {}, true, {}, {}});
    const auto result = m_check.fetch(m_server.url(kApiPath + "?per_page=10"));
    ASSERT_TRUE(std::holds_alternative<QList<UpstreamPatcherRelease>>(result));
    EXPECT_EQ(std::get<QList<UpstreamPatcherRelease>>(result).size(), 20);
    EXPECT_TRUE(m_server.requests().first().userAgent.startsWith("Tessary (+https://"));
}

TEST_F(PatcherReleaseCheckFetchTest, EveryOtherAnswerIsAFailure)
{
    const ToolFailure noList{QStringLiteral("GitHub didn’t return Dortania’s release list. Try again later.")};
    const ToolFailure notOfficial{QStringLiteral("The release check address isn’t Dortania’s official GitHub API.")};
    // The 404 carries a perfectly good list, so the status alone has to make it fail.
    m_server.setRoute("/repos/dortania/OpenCore-Legacy-Patcher/releases?a", {404, localRows(2), {}, {}, true, {}, {}});
    m_server.setRoute("/repos/dortania/OpenCore-Legacy-Patcher/releases?b", {200, "{}", {}, {}, true, {}, {}});
    // The target ?d holds a valid list, so following the redirect would succeed. The expected
    // failure shows that the check doesn't follow it.
    m_server.setRoute("/repos/dortania/OpenCore-Legacy-Patcher/releases?c",
                      {302, {}, {}, {{"Location", kApiPath + "?d"}}, true, {}, {}});
    m_server.setRoute("/repos/dortania/OpenCore-Legacy-Patcher/releases?d", {200, localRows(2), {}, {}, true, {}, {}});
    for (const char *query : {"?a", "?b", "?c"})
        EXPECT_EQ(m_check.fetch(m_server.url(kApiPath + query)), PatcherReleaseCheck::Result(noList)) << query;

    // One added slash is enough for the path to be refused as not official.
    EXPECT_EQ(m_check.fetch(m_server.url(kApiPath + "/")), PatcherReleaseCheck::Result(notOfficial));
    // The public API address is refused here because the rules and the offer name only 127.0.0.1.
    EXPECT_EQ(m_check.fetch(offer(QStringLiteral("https://api.github.com") + QString::fromUtf8(kApiPath))),
              PatcherReleaseCheck::Result(notOfficial));
    // Succeeds with the very list behind the redirect above, which confirms that ?c failed because
    // of the redirect and not because of its target.
    const auto throughOffer = m_check.fetch(offer(m_server.url(kApiPath + "?d")));
    ASSERT_TRUE(std::holds_alternative<QList<UpstreamPatcherRelease>>(throughOffer));
    EXPECT_EQ(std::get<QList<UpstreamPatcherRelease>>(throughOffer).size(), 2);
}

// Answers one connection with a 200 that announces a large body and then sends one byte every
// `interval`: always faster than the low-speed limit, so only an overall deadline ends the
// request. It gives up after `maximumBytes` and closes, which a check without a deadline would
// report as a cut-off answer rather than as timed out. With `trickledHead` the answer starts with
// those bytes, one every `interval`, and nothing else is sent.
class TricklingServer final
{
public:
    // If any step fails, the port stays 0 and no thread starts, so a test must check port() before
    // using the server. The thread starts last, when the listener, the stop pipe and the port are
    // set.
    TricklingServer(std::chrono::milliseconds interval, int maximumBytes, QByteArray trickledHead = {})
        : m_trickledHead(std::move(trickledHead))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The address has port 0, which lets the system pick a free port; getsockname then reads
        // back which one it was.
        if (m_listener < 0 || ::pipe2(m_stop, O_CLOEXEC) != 0
            || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_listener, 4) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this, interval, maximumBytes] { serve(interval, maximumBytes); });
    }

    // The order matters: the byte in the pipe wakes a thread waiting in poll, the join waits for
    // it to finish, and only then are the descriptors closed. Closing them earlier would take them
    // away from a thread still using them.
    ~TricklingServer()
    {
        if (m_stop[1] >= 0)
            (void)::write(m_stop[1], "x", 1);
        if (m_thread.joinable())
            m_thread.join();
        for (int descriptor : {m_listener, m_stop[0], m_stop[1]}) {
            if (descriptor >= 0)
                ::close(descriptor);
        }
    }

    TricklingServer(const TricklingServer &) = delete;
    TricklingServer &operator=(const TricklingServer &) = delete;

    [[nodiscard]] int port() const { return m_port; }
    // Read by the test while the server thread may still be counting, hence the atomic counter.
    [[nodiscard]] int bytesSent() const { return m_sent; }

private:
    // Waits for the descriptor or for the stop pipe; false when stopping or after `wait` passed
    // without the descriptor becoming ready.
    bool waitFor(int descriptor, short events, int waitMilliseconds) const
    {
        pollfd watched[2] = {{descriptor, events, 0}, {m_stop[0], POLLIN, 0}};
        // The stop pipe takes precedence: when both are ready the answer is false. A wait of -1
        // has no time limit, so then only the descriptor, the pipe or an error ends it.
        return ::poll(watched, 2, waitMilliseconds) > 0 && watched[1].revents == 0 && watched[0].revents != 0;
    }

    // Runs on the server thread and handles a single connection, then returns. It first waits for
    // a request, whose content is read once and ignored.
    void serve(std::chrono::milliseconds interval, int maximumBytes)
    {
        if (!waitFor(m_listener, POLLIN, -1))
            return;
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            return;
        char request[4096];
        if (waitFor(connection, POLLIN, -1))
            (void)::recv(connection, request, sizeof request, 0);
        // The announced length is far above the number of bytes the loop sends, so the client can
        // never see the body as complete.
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1000000\r\n\r\n";
        if (!m_trickledHead.isEmpty()) {
            for (const char byte : std::as_const(m_trickledHead)) {
                // The wait doubles as the pause between bytes. The client has nothing more to send
                // after its request, so a readable connection here means that it has closed.
                // MSG_NOSIGNAL turns a send on a closed connection into an error instead of a
                // signal that would end the test program.
                if (waitFor(connection, POLLIN, static_cast<int>(interval.count()))
                    || ::send(connection, &byte, 1, MSG_NOSIGNAL) != 1)
                    break;
                ++m_sent;
            }
        } else if (::send(connection, head.constData(), static_cast<size_t>(head.size()), MSG_NOSIGNAL)
                   == head.size()) {
            // The pacing is the server's behaviour, not the test's assertion.
            while (m_sent < maximumBytes) {
                if (waitFor(connection, POLLIN, static_cast<int>(interval.count())))
                    break; // the client closed the connection, or the test ended
                // The body opens like a JSON list and goes on with blanks, so it stays a plausible
                // but unfinished answer.
                if (::send(connection, m_sent == 0 ? "[" : " ", 1, MSG_NOSIGNAL) != 1)
                    break;
                ++m_sent;
            }
        }
        ::close(connection);
    }

    // Constant after construction, so the server thread can read it without a lock.
    const QByteArray m_trickledHead;
    int m_listener = -1;
    int m_stop[2] = {-1, -1};
    int m_port = 0;
    std::atomic<int> m_sent{0};
    std::thread m_thread;
};

TEST(PatcherReleaseCheckDeadlineTest, ATricklingServerEndsTheCheckAsTimedOut)
{
    // 20 bytes a second for up to a minute: far above the low-speed limit, far past the deadline.
    TricklingServer server(std::chrono::milliseconds(50), 1200);
    ASSERT_NE(server.port(), 0) << "the test server could not listen on 127.0.0.1";
    // The second argument is the overall deadline. With a byte every 50 ms, 1.5 seconds allow
    // about 30 of the 1200 bytes.
    const PatcherReleaseCheck check({QStringLiteral("http"), QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1")},
                                    std::chrono::milliseconds(1500));

    const auto result =
        check.fetch(QStringLiteral("http://127.0.0.1:%1").arg(server.port()) + QString::fromUtf8(kApiPath));

    EXPECT_EQ(result, PatcherReleaseCheck::Result(ToolFailure{QStringLiteral(
                          "The release check timed out: GitHub didn’t send Dortania’s release list in time. Try "
                          "again later.")}));
    // The check stopped reading while the server still had bytes to send.
    EXPECT_GT(server.bytesSent(), 0);
    EXPECT_LT(server.bytesSent(), 1200);
}

// One slow answer and the sentence it should lead to. The head holds the complete bytes the server
// will trickle, including any body.
struct SlowStatusCase
{
    const char *name;
    QByteArray head;
    QString failure;
};

class PatcherReleaseCheckSlowStatusTest : public testing::TestWithParam<SlowStatusCase>
{
};

// A status line sent slowly is no redirect: the check says the answer took too long, or, when
// what arrives is not an HTTP answer at all, that the connection failed.
TEST_P(PatcherReleaseCheckSlowStatusTest, SaysWhatHappened)
{
    // The byte limit of 0 has no effect here, because it applies only when no trickled head is
    // given.
    TricklingServer server(std::chrono::milliseconds(50), 0, GetParam().head);
    ASSERT_NE(server.port(), 0) << "the test server could not listen on 127.0.0.1";
    const PatcherReleaseCheck check({QStringLiteral("http"), QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1")},
                                    std::chrono::milliseconds(1500));

    const auto result =
        check.fetch(QStringLiteral("http://127.0.0.1:%1").arg(server.port()) + QString::fromUtf8(kApiPath));

    EXPECT_EQ(result, PatcherReleaseCheck::Result(ToolFailure{GetParam().failure}));
}

// The first head has 72 bytes and would take 3.6 seconds, so the deadline of 1.5 seconds ends it
// about 30 bytes in, among the headers. The second has 23 bytes and needs about 1.15 seconds,
// which leaves time for the malformed start to be reported as a failed connection instead of a
// timeout.
INSTANTIATE_TEST_SUITE_P(
    Answers, PatcherReleaseCheckSlowStatusTest,
    testing::Values(SlowStatusCase{"status_line_slower_than_the_deadline",
                                   "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n[]",
                                   QStringLiteral("The release check timed out: GitHub didn’t send Dortania’s release "
                                                  "list in time. Try again later.")},
                    SlowStatusCase{"status_line_after_a_blank_line", "\r\nHTTP/1.1 200 OK\r\n\r\n[]",
                                   QStringLiteral("The connection to GitHub failed: its answer couldn’t be read. "
                                                  "Nothing was saved. Try again.")}),
    CaseName());

} // namespace
} // namespace corbelan

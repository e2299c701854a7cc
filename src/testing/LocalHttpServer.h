#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace corbelan {

// A small HTTP/1.1 server on 127.0.0.1 and a free port, for tests and benchmarks of the network
// code: each connection gets one answer from the route table and is closed. Answers can redirect,
// fail, leave out their length, hold back the rest of the body until the test releases it, send
// it a step at a time as the test allows, or drop the connection part-way. Runs one thread per
// connection; the destructor releases held answers and joins everything.
class LocalHttpServer final
{
public:
    struct Route
    {
        int status = 200;
        QByteArray body;
        QString bodyFile; // served with sendfile instead of `body` when set
        QList<std::pair<QByteArray, QByteArray>> headers;
        bool announceLength = true;
        std::optional<qint64> holdAfter; // send this many body bytes, then wait for release()
        std::optional<qint64> dropAfter; // send this many body bytes, then close the connection
    };

    struct Request
    {
        QByteArray path;
        QByteArray userAgent;
    };

    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer &) = delete;
    LocalHttpServer &operator=(const LocalHttpServer &) = delete;

    void setRoute(const QByteArray &path, Route route);
    // Sends the body of the answer at `path` `stepBytes` bytes at a time, each step when the test
    // calls step().
    void setStepped(const QByteArray &path, qint64 stepBytes);
    [[nodiscard]] int port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by `path`.
    [[nodiscard]] QString url(const QByteArray &path) const;

    // Lets every held answer send the rest of its body.
    void release();
    // Lets stepped answers send `count` more steps of their body.
    void step(int count = 1);
    [[nodiscard]] QList<Request> requests() const;

private:
    void acceptLoop();
    void serve(int connection);
    // Sends the body of a stepped answer, one step each time the test allows one.
    void sendSteps(qint64 stepBytes, qint64 size, const std::function<bool(qint64, qint64)> &sendBody);

    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_isReleased = false;
    int m_steps = 0;
    bool m_stopping = false;
    QHash<QByteArray, Route> m_routes;
    QHash<QByteArray, qint64> m_stepped;
    QList<Request> m_requests;
    std::vector<std::thread> m_connections;
    std::thread m_acceptor;
};

} // namespace corbelan

#include "testing/LocalHttpServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

namespace corbelan {
namespace {

bool sendAll(int socket, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t sent = ::send(socket, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

bool sendFileRange(int socket, int file, off_t offset, qint64 size)
{
    while (size > 0) {
        const ssize_t sent = ::sendfile(socket, file, &offset, static_cast<size_t>(size));
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        size -= sent;
    }
    return true;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

} // namespace

LocalHttpServer::LocalHttpServer()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listener, 16) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0
        || ::pipe2(m_wake, O_CLOEXEC) != 0)
        throw std::runtime_error("the local HTTP server could not listen");
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

LocalHttpServer::~LocalHttpServer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_isReleased = true;
    }
    m_released.notify_all();
    const char byte = 0;
    (void)::write(m_wake[1], &byte, 1);
    m_acceptor.join();
    for (std::thread &connection : m_connections)
        connection.join();
    ::close(m_listener);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

void LocalHttpServer::setRoute(const QByteArray &path, Route route)
{
    std::lock_guard lock(m_mutex);
    m_routes.insert(path, std::move(route));
}

QString LocalHttpServer::url(const QByteArray &path) const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port) + QString::fromUtf8(path);
}

void LocalHttpServer::release()
{
    {
        std::lock_guard lock(m_mutex);
        m_isReleased = true;
    }
    m_released.notify_all();
}

void LocalHttpServer::step(int count)
{
    {
        std::lock_guard lock(m_mutex);
        m_steps += count;
    }
    m_released.notify_all();
}

void LocalHttpServer::setStepped(const QByteArray &path, qint64 stepBytes)
{
    std::lock_guard lock(m_mutex);
    m_stepped.insert(path, stepBytes);
}

void LocalHttpServer::sendSteps(qint64 stepBytes, qint64 size, const std::function<bool(qint64, qint64)> &sendBody)
{
    int sent = 0;
    for (qint64 from = 0; from < size; ++sent) {
        {
            std::unique_lock lock(m_mutex);
            m_released.wait(lock, [this, sent] { return m_steps > sent || m_isReleased; });
            if (m_stopping)
                return;
        }
        const qint64 to = std::min(size, from + stepBytes);
        if (!sendBody(from, to))
            return;
        from = to;
    }
}

QList<LocalHttpServer::Request> LocalHttpServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void LocalHttpServer::acceptLoop()
{
    for (;;) {
        pollfd watched[2] = {{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0 && errno != EINTR)
            return;
        if (watched[1].revents != 0)
            return;
        if ((watched[0].revents & POLLIN) == 0)
            continue;
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        std::lock_guard lock(m_mutex);
        m_connections.emplace_back([this, connection] {
            serve(connection);
            ::close(connection);
        });
    }
}

void LocalHttpServer::serve(int connection)
{
    QByteArray head;
    char buffer[4096];
    while (!head.contains("\r\n\r\n")) {
        const ssize_t count = ::recv(connection, buffer, sizeof buffer, 0);
        if (count <= 0)
            return;
        head.append(buffer, count);
    }
    const QList<QByteArray> lines = head.left(head.indexOf("\r\n\r\n")).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    Request request{requestLine.value(1), {}};
    for (const QByteArray &line : lines) {
        if (line.toLower().startsWith("user-agent:"))
            request.userAgent = line.mid(11).trimmed();
    }
    Route route;
    qint64 stepBytes = 0;
    {
        std::lock_guard lock(m_mutex);
        m_requests.append(request);
        route = m_routes.value(request.path, Route{404, "not here", {}, {}, true, {}, {}});
        stepBytes = m_stepped.value(request.path, 0);
    }

    int file = -1;
    qint64 size = route.body.size();
    if (!route.bodyFile.isEmpty()) {
        file = ::open(route.bodyFile.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
        struct stat attributes
        {
        };
        if (file < 0 || ::fstat(file, &attributes) != 0)
            return;
        size = attributes.st_size;
    }
    QByteArray response = "HTTP/1.1 " + QByteArray::number(route.status) + ' ' + reasonPhrase(route.status) + "\r\n";
    for (const auto &[name, value] : std::as_const(route.headers))
        response += name + ": " + value + "\r\n";
    if (route.announceLength)
        response += "Content-Length: " + QByteArray::number(size) + "\r\n";
    response += "Connection: close\r\n\r\n";

    const auto sendBody = [&](qint64 from, qint64 to) {
        if (file >= 0)
            return sendFileRange(connection, file, static_cast<off_t>(from), to - from);
        return sendAll(connection, route.body.constData() + from, to - from);
    };
    if (stepBytes > 0) {
        if (sendAll(connection, response.constData(), response.size()))
            sendSteps(stepBytes, size, sendBody);
        if (file >= 0)
            ::close(file);
        return;
    }
    const qint64 firstPart = std::min(size, route.holdAfter.value_or(route.dropAfter.value_or(size)));
    if (sendAll(connection, response.constData(), response.size()) && sendBody(0, firstPart) && firstPart < size) {
        if (route.holdAfter) {
            std::unique_lock lock(m_mutex);
            m_released.wait(lock, [this] { return m_isReleased; });
        }
        const bool stopping = [this] {
            std::lock_guard lock(m_mutex);
            return m_stopping;
        }();
        if (!route.dropAfter && !stopping)
            sendBody(firstPart, size);
    }
    if (file >= 0)
        ::close(file);
}

} // namespace corbelan

#include "shell/SingleInstance.h"

#include "foundation/AtomicFile.h"
#include "foundation/Sha256.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corbelan {
namespace {

const QByteArray kRaise = "raise\n";
const QByteArray kRaised = "raised\n";
constexpr int kSocketDigestCharacters = 16;
constexpr std::chrono::milliseconds kRetryInterval{100};

// Whether the process at the other end of a connected local socket runs as this user.
bool isSameUser(qintptr descriptor)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0
           && peer.uid == ::getuid();
}

// The name the folder's claim goes by: its device and inode.
QString identityOf(const struct stat &folder)
{
    return QString::number(quint64(folder.st_dev)) + QLatin1Char(':') + QString::number(quint64(folder.st_ino));
}

QString socketNamed(const QString &socketFolder, const QString &claim)
{
    if (socketFolder.isEmpty())
        return {};
    return QDir(socketFolder)
        .filePath(QStringLiteral("tessary-") + sha256Hex(claim.toUtf8()).left(kSocketDigestCharacters));
}

} // namespace

SingleInstance::SingleInstance(QString dataFolder, QString socketFolder, QObject *parent)
    : QObject(parent)
    , m_dataFolder(std::move(dataFolder))
    , m_socketFolder(std::move(socketFolder))
{
}

SingleInstance::~SingleInstance()
{
    for (QLocalServer *server : m_servers)
        server->close();
    release();
    if (m_folder >= 0)
        ::close(m_folder);
}

QString SingleInstance::socketPath() const
{
    struct stat folder
    {
    };
    if (::stat(QFile::encodeName(m_dataFolder).constData(), &folder) != 0 || !S_ISDIR(folder.st_mode))
        return {};
    return socketNamed(m_socketFolder, identityOf(folder));
}

QStringList SingleInstance::socketPaths() const
{
    QStringList paths;
    for (const QString &name : claimNames())
        paths << socketNamed(m_socketFolder, name);
    return paths;
}

QStringList SingleInstance::claimNames() const
{
    // The path as the stores write by it, links not followed; a claim on it outlives the folder's
    // move, since the stores would make a new folder there.
    QStringList names{QStringLiteral("path:") + QDir::cleanPath(QFileInfo(m_dataFolder).absoluteFilePath())};
    // Through a link, the folder it leads to, where the stores are written.
    struct stat folder
    {
    };
    if (::stat(QFile::encodeName(m_dataFolder).constData(), &folder) == 0 && S_ISDIR(folder.st_mode))
        names << identityOf(folder);
    return names;
}

SingleInstance::Outcome SingleInstance::claim(std::chrono::milliseconds answerWait)
{
    try {
        createOwnerOnlyFolder(m_dataFolder);
    } catch (const FileError &) {
        // What stands in the folder's place is looked at below.
    }
    const QStringList names = claimNames();
    bool claimed = false;
    // Always in this order, so two copies started at once meet on the first claim they share and
    // never each hold a part.
    for (const QString &name : names) {
        switch (lockInRuntimeFolder(name)) {
        case Lock::Held:
            claimed = true;
            break;
        case Lock::Busy:
            release();
            return handOver(socketNamed(m_socketFolder, name), answerWait, answerWait);
        case Lock::Unavailable:
            break;
        }
    }
    // The folder itself, for a copy started with another runtime folder, whose claims are not here.
    m_folder = ::open(QFile::encodeName(m_dataFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folder >= 0 && ::flock(m_folder, LOCK_EX | LOCK_NB) == 0) {
        claimed = true;
    } else if (m_folder >= 0) {
        const int error = errno;
        ::close(m_folder);
        m_folder = -1;
        if (error == EWOULDBLOCK) {
            release();
            return handOver(socketNamed(m_socketFolder, names.last()), answerWait, std::chrono::milliseconds::zero());
        }
    }
    if (!claimed)
        return claimWithoutLock(socketPath(), answerWait);
    for (const QString &name : names) {
        // Without a socket later copies cannot reach this one; they then say it could not be reached.
        const QString path = socketNamed(m_socketFolder, name);
        if (!listen(path))
            qWarning("Tessary could not listen at %s", qPrintable(path));
    }
    return Outcome::Running;
}

// A file in the runtime folder, locked for as long as this copy runs. Only this user can reach
// the folder; anything but a regular file at the name takes no lock.
SingleInstance::Lock SingleInstance::lockInRuntimeFolder(const QString &name)
{
    const QString socket = socketNamed(m_socketFolder, name);
    if (socket.isEmpty())
        return Lock::Unavailable;
    const int file = ::open(QFile::encodeName(socket + QStringLiteral(".lock")).constData(),
                            O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat info
    {
    };
    if (file < 0)
        return Lock::Unavailable;
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(file);
        return Lock::Unavailable;
    }
    if (::flock(file, LOCK_EX | LOCK_NB) == 0) {
        m_locks.push_back(file);
        return Lock::Held;
    }
    const int error = errno;
    ::close(file);
    return error == EWOULDBLOCK ? Lock::Busy : Lock::Unavailable;
}

SingleInstance::Outcome SingleInstance::handOver(const QString &path, std::chrono::milliseconds answerWait,
                                                 std::chrono::milliseconds connectWait)
{
    m_askedAt = path;
    switch (askToRaise(path, answerWait, connectWait)) {
    case Answer::Raised:
        return Outcome::HandedOver;
    case Answer::Silent:
        return Outcome::NotAnswering;
    case Answer::Absent:
        break;
    }
    return Outcome::Unreachable;
}

void SingleInstance::release()
{
    for (const int file : m_locks)
        ::close(file);
    m_locks.clear();
}

// Nothing could be claimed: the runtime folder takes no lock file and the data folder no lock, or
// it is no folder at all. A copy listening on the folder's socket is live, so the socket guards
// it instead; nothing at all guards a data folder that is not a folder, where no copy keeps anything.
SingleInstance::Outcome SingleInstance::claimWithoutLock(const QString &path, std::chrono::milliseconds answerWait)
{
    if (path.isEmpty())
        return Outcome::Unguarded;
    // A live copy listens already: one try at connecting tells.
    if (const Outcome outcome = handOver(path, answerWait, std::chrono::milliseconds::zero());
        outcome != Outcome::Unreachable)
        return outcome;
    if (!listen(path))
        qWarning("Tessary could not listen at %s", qPrintable(path));
    return Outcome::Unguarded;
}

// The claim is held (or none can be had and nobody answered), so a socket left at the path is a
// dead copy's: it is replaced.
bool SingleInstance::listen(const QString &path)
{
    if (path.isEmpty())
        return false;
    auto *server = new QLocalServer(this);
    m_servers.push_back(server);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(path);
    connect(server, &QLocalServer::newConnection, this, [this, server] {
        while (QLocalSocket *socket = server->nextPendingConnection())
            answer(socket);
    });
    return server->listen(path);
}

void SingleInstance::answer(QLocalSocket *socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!isSameUser(socket->socketDescriptor())) {
        socket->abort();
        return;
    }
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
        if (!socket->canReadLine())
            return;
        if (socket->readLine(kRaise.size() + 1) == kRaise) {
            emit raiseRequested();
            socket->write(kRaised);
            socket->flush();
        }
        socket->disconnectFromServer();
    });
}

SingleInstance::Answer SingleInstance::askToRaise(const QString &path, std::chrono::milliseconds answerWait,
                                                  std::chrono::milliseconds connectWait)
{
    const QDeadlineTimer deadline(answerWait);
    const QDeadlineTimer connecting(std::min(connectWait, answerWait));
    while (true) {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(path);
        if (!socket->waitForConnected(int(deadline.remainingTime()))) {
            if (connecting.hasExpired())
                return Answer::Absent;
            QThread::msleep(
                static_cast<unsigned long>(std::min<qint64>(kRetryInterval.count(), connecting.remainingTime())));
            continue;
        }
        if (!isSameUser(socket->socketDescriptor()))
            return Answer::Silent;
        socket->write(kRaise);
        if (!socket->waitForBytesWritten(int(deadline.remainingTime())))
            return Answer::Silent;
        while (!socket->canReadLine() && socket->waitForReadyRead(int(deadline.remainingTime()))) {}
        if (socket->canReadLine())
            return socket->readLine(kRaised.size() + 1) == kRaised ? Answer::Raised : Answer::Silent;
        // Reached but silent: the request waits there, and a copy that goes on answers it.
        socket->setParent(this);
        m_waiting = socket.release();
        return Answer::Silent;
    }
}

void SingleInstance::keepAsking()
{
    if (m_answered)
        return;
    if (m_waiting) {
        watchAnswer(m_waiting);
        return;
    }
    if (m_askedAt.isEmpty())
        return;
    auto *socket = new QLocalSocket(this);
    connect(socket, &QLocalSocket::connected, this, [socket] {
        if (!isSameUser(socket->socketDescriptor())) {
            socket->abort();
            return;
        }
        socket->write(kRaise);
    });
    m_waiting = socket;
    watchAnswer(socket);
    socket->connectToServer(m_askedAt);
}

// Waits for the answer on `socket`; a socket that fails or is closed unanswered gives way to a
// new request a moment later, so a copy that begins to listen late is reached too.
void SingleInstance::watchAnswer(QLocalSocket *socket)
{
    const auto read = [this, socket] {
        if (m_answered || !socket->canReadLine())
            return;
        if (socket->readLine(kRaised.size() + 1) == kRaised) {
            m_answered = true;
            emit handedOverLate();
        }
    };
    connect(socket, &QLocalSocket::readyRead, this, read);
    connect(socket, &QLocalSocket::errorOccurred, this, [this, socket] {
        if (m_waiting == socket)
            m_waiting = nullptr;
        socket->deleteLater();
        if (!m_answered)
            QTimer::singleShot(kRetryInterval, this, &SingleInstance::keepAsking);
    });
    read();
}

} // namespace corbelan

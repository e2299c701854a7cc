#include "shell/SingleInstance.h"

#include "foundation/AtomicFile.h"
#include "foundation/Sha256.h"
#include "foundation/StoreFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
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
const QByteArray kStayedBehind = "not-raised\n";
const QString kSocketPrefix = QStringLiteral("tessary-");
const QString kLockSuffix = QStringLiteral(".lock");
// Beside a path's claim, the path its holder writes by, for later copies to follow.
const QString kPathSuffix = QStringLiteral(".path");
constexpr qint64 kMaximumPathBytes = qint64{64} * 1024;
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
    return QDir(socketFolder).filePath(kSocketPrefix + sha256Hex(claim.toUtf8()).left(kSocketDigestCharacters));
}

// Where a socket named with a leading '@' is: in the kernel's abstract namespace (Linux), which
// needs no folder and lets the name go however its holder ends; any other name is a file's path.
constexpr QChar kAbstract = QLatin1Char('@');

void connectTo(QLocalSocket &socket, const QString &place)
{
    if (place.startsWith(kAbstract)) {
        socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        socket.connectToServer(place.mid(1));
        return;
    }
    socket.connectToServer(place);
}

// Whether the name still leads to the file open at `descriptor`: a copy that let its claim go
// removed the file first, and a lock on the removed file claims nothing.
bool stillNamed(int descriptor, const QByteArray &path)
{
    struct stat held
    {
    };
    struct stat named
    {
    };
    return ::fstat(descriptor, &held) == 0 && ::lstat(path.constData(), &named) == 0 && held.st_dev == named.st_dev
           && held.st_ino == named.st_ino;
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

QString SingleInstance::pathSocket() const
{
#ifdef __linux__
    return abstractNameFor(claimNames().first());
#else
    return {};
#endif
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

void SingleInstance::setRaising(Raising raising)
{
    m_raising = std::move(raising);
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
    // never each hold a part. The path first, where no runtime folder is needed: a copy whose
    // folder was moved still holds it when its lock in the runtime folder cannot be taken, or
    // the next copy has another runtime folder or none.
    switch (listenForPath(names.first())) {
    case Lock::Held:
        claimed = true;
        break;
    case Lock::Busy:
        return handOver(abstractNameFor(names.first()), answerWait, answerWait);
    case Lock::Unavailable:
        break;
    }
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
    if (const QString holder = holderWritingHere(); !holder.isEmpty()) {
        release();
        ::close(m_folder);
        m_folder = -1;
        return handOver(holder, answerWait, std::chrono::milliseconds::zero());
    }
    publishPath(names.first());
    // Only once this copy holds its claims: a copy started beside it on the same folder, finding a
    // claim file locked a moment by the removal, would take it for the claim of a running copy.
    removeEndedClaims();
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
    const QByteArray path = QFile::encodeName(socket + kLockSuffix);
    // A file removed by the copy that held it, between this open and the lock, is opened afresh.
    constexpr int kTries = 8;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        const int file = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        struct stat info
        {
        };
        if (file < 0)
            return Lock::Unavailable;
        if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(file);
            return Lock::Unavailable;
        }
        if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(file);
            return error == EWOULDBLOCK ? Lock::Busy : Lock::Unavailable;
        }
        if (stillNamed(file, path)) {
            m_locks.push_back({file, path});
            return Lock::Held;
        }
        ::close(file);
    }
    return Lock::Unavailable;
}

// A copy that reached its folder through a link writes wherever the link leads now: the socket of
// a running copy (other than this one) whose path leads to this data folder, or nothing.
QString SingleInstance::holderWritingHere() const
{
    struct stat here
    {
    };
    if (m_socketFolder.isEmpty() || ::stat(QFile::encodeName(m_dataFolder).constData(), &here) != 0)
        return {};
    const QDir folder(m_socketFolder);
    const QStringList ours = socketPaths();
    for (const QString &name : folder.entryList({kSocketPrefix + QLatin1Char('*') + kPathSuffix}, QDir::Files)) {
        const QString socket = folder.filePath(name.chopped(kPathSuffix.size()));
        const StoreFile::Reading written = StoreFile(folder.filePath(name), kMaximumPathBytes).read();
        struct stat there
        {
        };
        if (ours.contains(socket) || written.state != StoreFile::State::Readable
            || ::stat(QFile::encodeName(QString::fromUtf8(written.bytes)).constData(), &there) != 0
            || !S_ISDIR(there.st_mode) || there.st_dev != here.st_dev || there.st_ino != here.st_ino)
            continue;
        // Only a claim still held is a running copy's; an ended copy's files are removed later.
        const int lock =
            ::open(QFile::encodeName(socket + kLockSuffix).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (lock < 0)
            continue;
        const bool held = ::flock(lock, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(lock);
        if (held)
            return socket;
    }
    return {};
}

// Writes, beside the path's claim, the path this copy writes by, for holderWritingHere() of later
// copies; it goes with the claim.
void SingleInstance::publishPath(const QString &pathClaim)
{
    const QString socket = socketNamed(m_socketFolder, pathClaim);
    const bool held = std::any_of(m_locks.cbegin(), m_locks.cend(), [&socket](const HeldLock &lock) {
        return lock.path == QFile::encodeName(socket + kLockSuffix);
    });
    if (!held)
        return;
    try {
        writeFileAtomically(socket + kPathSuffix, QDir::cleanPath(QFileInfo(m_dataFolder).absoluteFilePath()).toUtf8(),
                            kOwnerReadWrite);
    } catch (const FileError &) {
        // Later copies then do not follow this copy's link; every other claim still holds.
    }
}

QString SingleInstance::abstractNameFor(const QString &claim)
{
    return kAbstract + QStringLiteral("tessary-%1-").arg(::getuid())
           + sha256Hex(claim.toUtf8()).left(kSocketDigestCharacters);
}

// The path's claim as a name in the abstract namespace, listened on while it is held. A name of
// this user's is held by a copy of the program; one another user holds only blocks the name and
// claims nothing.
SingleInstance::Lock SingleInstance::listenForPath(const QString &name)
{
#ifdef __linux__
    const QString place = abstractNameFor(name);
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    if (server->listen(place.mid(1))) {
        connect(server, &QLocalServer::newConnection, this, [this, server] {
            while (QLocalSocket *socket = server->nextPendingConnection())
                answer(socket);
        });
        m_pathServer = server;
        return Lock::Held;
    }
    const bool inUse = server->serverError() == QAbstractSocket::AddressInUseError;
    delete server;
    if (!inUse)
        return Lock::Unavailable;
    QLocalSocket holder;
    connectTo(holder, place);
    return holder.waitForConnected(0) && isSameUser(holder.socketDescriptor()) ? Lock::Busy : Lock::Unavailable;
#else
    Q_UNUSED(name)
    return Lock::Unavailable;
#endif
}

SingleInstance::Outcome SingleInstance::handOver(const QString &path, std::chrono::milliseconds answerWait,
                                                 std::chrono::milliseconds connectWait)
{
    m_askedAt = path;
    switch (askToRaise(path, answerWait, connectWait)) {
    case Answer::Raised:
        return Outcome::HandedOver;
    case Answer::StayedBehind:
        return Outcome::NotBroughtForward;
    case Answer::Silent:
        return Outcome::NotAnswering;
    case Answer::Absent:
        break;
    }
    return Outcome::Unreachable;
}

void SingleInstance::release()
{
    delete m_pathServer;
    m_pathServer = nullptr;
    for (const HeldLock &lock : m_locks) {
        ::unlink(lock.path.chopped(kLockSuffix.size()).append(QFile::encodeName(kPathSuffix)).constData());
        ::unlink(lock.path.constData());
        ::close(lock.descriptor);
    }
    m_locks.clear();
}

// A claim file whose lock can be taken belongs to a copy that has ended (one killed outright
// leaves its files): it is removed under that lock, with the socket of the same claim, which only
// the holder of the claim listens on.
void SingleInstance::removeEndedClaims() const
{
    if (m_socketFolder.isEmpty())
        return;
    const QStringList names =
        QDir(m_socketFolder).entryList({kSocketPrefix + QLatin1Char('*') + kLockSuffix}, QDir::Files | QDir::System);
    for (const QString &name : names) {
        const QByteArray path = QFile::encodeName(QDir(m_socketFolder).filePath(name));
        const int file = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (file < 0)
            continue;
        struct stat info
        {
        };
        if (::fstat(file, &info) == 0 && S_ISREG(info.st_mode) && ::flock(file, LOCK_EX | LOCK_NB) == 0
            && stillNamed(file, path)) {
            const QByteArray socket = path.chopped(kLockSuffix.size());
            struct stat listening
            {
            };
            if (::lstat(socket.constData(), &listening) == 0 && S_ISSOCK(listening.st_mode))
                ::unlink(socket.constData());
            ::unlink((socket + QFile::encodeName(kPathSuffix)).constData());
            ::unlink(path.constData());
        }
        ::close(file);
    }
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
        if (!socket->canReadLine() || socket->property("asked").toBool())
            return;
        if (socket->readLine(kRaise.size() + 1) != kRaise) {
            socket->disconnectFromServer();
            return;
        }
        socket->setProperty("asked", true);
        // The asker is told what became of the window, and only once the window system has said.
        const auto reply = [asking = QPointer<QLocalSocket>(socket)](bool cameForward) {
            if (!asking)
                return;
            asking->write(cameForward ? kRaised : kStayedBehind);
            asking->flush();
            asking->disconnectFromServer();
        };
        if (m_raising)
            m_raising(reply);
        else
            reply(false);
    });
}

SingleInstance::Answer SingleInstance::askToRaise(const QString &path, std::chrono::milliseconds answerWait,
                                                  std::chrono::milliseconds connectWait)
{
    const QDeadlineTimer deadline(answerWait);
    const QDeadlineTimer connecting(std::min(connectWait, answerWait));
    while (true) {
        auto socket = std::make_unique<QLocalSocket>();
        connectTo(*socket, path);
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
        if (socket->canReadLine()) {
            const QByteArray line = socket->readLine(kStayedBehind.size() + 1);
            m_answered = line == kRaised || line == kStayedBehind;
            return line == kRaised ? Answer::Raised : line == kStayedBehind ? Answer::StayedBehind : Answer::Silent;
        }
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
    connectTo(*socket, m_askedAt);
}

// Waits for the answer on `socket`; a socket that fails or is closed unanswered gives way to a
// new request a moment later, so a copy that begins to listen late is reached too.
void SingleInstance::watchAnswer(QLocalSocket *socket)
{
    const auto read = [this, socket] {
        if (m_answered || !socket->canReadLine())
            return;
        const QByteArray line = socket->readLine(kStayedBehind.size() + 1);
        if (line == kRaised || line == kStayedBehind) {
            m_answered = true;
            emit answeredLate(line == kRaised);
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

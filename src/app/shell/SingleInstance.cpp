#include "shell/SingleInstance.h"

#include "foundation/AtomicFile.h"
#include "foundation/Sha256.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <algorithm>
#include <cerrno>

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

QString socketPathFor(const QString &socketFolder, const struct stat &folder)
{
    const QByteArray identity =
        QByteArray::number(quint64(folder.st_dev)) + ':' + QByteArray::number(quint64(folder.st_ino));
    return QDir(socketFolder).filePath(QStringLiteral("tessary-") + sha256Hex(identity).left(kSocketDigestCharacters));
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
    if (m_server)
        m_server->close();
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
    return socketPathFor(m_socketFolder, folder);
}

SingleInstance::Outcome SingleInstance::claim(std::chrono::milliseconds answerWait)
{
    try {
        createOwnerOnlyFolder(m_dataFolder);
    } catch (const FileError &) {
        // What stands in the folder's place is looked at below.
    }
    // The lock is on the folder the stores are written in: through a link, that is the folder it
    // leads to, so copies that reach it by different paths still exclude each other.
    m_folder = ::open(QFile::encodeName(m_dataFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat folder
    {
    };
    if (m_folder >= 0 && ::fstat(m_folder, &folder) != 0) {
        ::close(m_folder);
        m_folder = -1;
    }
    if (m_folder < 0)
        return claimWithoutLock(socketPath(), answerWait);
    const QString path = socketPathFor(m_socketFolder, folder);
    if (::flock(m_folder, LOCK_EX | LOCK_NB) == 0) {
        // Without a socket later copies cannot reach this one; they then say it is not answering.
        if (!listen(path))
            qWarning("Tessary could not listen at %s", qPrintable(path));
        return Outcome::Running;
    }
    const int error = errno;
    ::close(m_folder);
    m_folder = -1;
    if (error != EWOULDBLOCK)
        return claimWithoutLock(path, answerWait);
    return askToRaise(path, answerWait, answerWait) == Answer::Raised ? Outcome::HandedOver : Outcome::Unreachable;
}

// A folder whose file system keeps no locks on folders, or that this copy cannot open: a copy
// listening on its socket is live, so the socket guards it instead. Nothing at all guards a data
// folder that is not a folder, where no copy can keep anything.
SingleInstance::Outcome SingleInstance::claimWithoutLock(const QString &path, std::chrono::milliseconds answerWait)
{
    if (path.isEmpty())
        return Outcome::Unguarded;
    // A live copy listens already: one try at connecting tells.
    switch (askToRaise(path, answerWait, std::chrono::milliseconds::zero())) {
    case Answer::Raised:
        return Outcome::HandedOver;
    case Answer::Silent:
        return Outcome::Unreachable;
    case Answer::Absent:
        break;
    }
    if (!listen(path))
        qWarning("Tessary could not listen at %s", qPrintable(path));
    return Outcome::Unguarded;
}

// The lock is held (or none can be had and nobody answered), so a socket left at the path is a
// dead copy's: it is replaced.
bool SingleInstance::listen(const QString &path)
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(path);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection())
            answer(socket);
    });
    return m_server->listen(path);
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
                                                  std::chrono::milliseconds connectWait) const
{
    const QDeadlineTimer deadline(answerWait);
    const QDeadlineTimer connecting(std::min(connectWait, answerWait));
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(int(deadline.remainingTime()))) {
            if (connecting.hasExpired())
                return Answer::Absent;
            QThread::msleep(
                static_cast<unsigned long>(std::min<qint64>(kRetryInterval.count(), connecting.remainingTime())));
            continue;
        }
        if (!isSameUser(socket.socketDescriptor()))
            return Answer::Silent;
        socket.write(kRaise);
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return Answer::Silent;
        while (!socket.canReadLine() && socket.waitForReadyRead(int(deadline.remainingTime()))) {}
        return socket.readLine(kRaised.size() + 1) == kRaised ? Answer::Raised : Answer::Silent;
    }
}

} // namespace corbelan

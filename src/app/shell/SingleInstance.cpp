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
    if (m_lock >= 0)
        ::close(m_lock);
}

QString SingleInstance::lockFile() const
{
    return QDir(m_dataFolder).filePath(QStringLiteral("Tessary.lock"));
}

QString SingleInstance::socketPath() const
{
    const QString folder = QFileInfo(m_dataFolder).absoluteFilePath();
    return QDir(m_socketFolder)
        .filePath(QStringLiteral("tessary-") + sha256Hex(QFile::encodeName(folder)).left(kSocketDigestCharacters));
}

SingleInstance::Outcome SingleInstance::claim(std::chrono::milliseconds answerWait)
{
    try {
        createOwnerOnlyFolder(m_dataFolder);
    } catch (const FileError &) {
        return Outcome::Unguarded;
    }
    // A regular file only, never through a link and never waiting on a FIFO; kept, never removed,
    // so that no copy can lock a file another has just unlinked.
    m_lock = ::open(QFile::encodeName(lockFile()).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                    S_IRUSR | S_IWUSR);
    struct stat attributes
    {
    };
    if (m_lock < 0 || ::fstat(m_lock, &attributes) != 0 || !S_ISREG(attributes.st_mode)) {
        if (m_lock >= 0)
            ::close(m_lock);
        m_lock = -1;
        return Outcome::Unguarded;
    }
    if (::flock(m_lock, LOCK_EX | LOCK_NB) == 0) {
        // Without a socket later copies cannot reach this one; they then say it is running.
        if (!listen())
            qWarning("Tessary could not listen at %s", qPrintable(socketPath()));
        return Outcome::Running;
    }
    const int error = errno;
    ::close(m_lock);
    m_lock = -1;
    if (error != EWOULDBLOCK)
        return Outcome::Unguarded;
    return askToRaise(answerWait) ? Outcome::HandedOver : Outcome::Unreachable;
}

// The lock is held, so a socket left at the path is a dead copy's: it is replaced.
bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(socketPath());
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection())
            answer(socket);
    });
    return m_server->listen(socketPath());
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

bool SingleInstance::askToRaise(std::chrono::milliseconds answerWait) const
{
    const QDeadlineTimer deadline(answerWait);
    // The copy holding the lock may still be starting: its socket comes a moment after its lock.
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (!socket.waitForConnected(int(deadline.remainingTime()))) {
            QThread::msleep(static_cast<unsigned long>(kRetryInterval.count()));
            continue;
        }
        if (!isSameUser(socket.socketDescriptor()))
            return false;
        socket.write(kRaise);
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
        while (!socket.canReadLine() && socket.waitForReadyRead(int(deadline.remainingTime()))) {}
        return socket.readLine(kRaised.size() + 1) == kRaised;
    }
    return false;
}

} // namespace corbelan

/*
 * Carries one page from a temporary folder through a picker to a final report. The constructor
 * writes the page, show() puts the session in the table and starts the picker, and the picker then
 * calls back through the SharePickerEvents methods. Callbacks that only advance the offer call
 * m_completion directly, while a dismissal, a completed share or a failure goes through finish(),
 * which removes the folder, reports the outcome and takes the session out of the table.
 */
#include "models/PhoneShareSession.h"

#include "compat/plan/PhonePlanWriter.h"
#include "foundation/AtomicFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QUrl>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace corbelan {
namespace {

using Table = std::vector<std::unique_ptr<PhoneShareSession>>;

// Never destroyed: the sessions hold widgets, which must go before the application does, so
// they are ended when it quits instead.
Table &table()
{
    static auto *sessions = new Table;
    // Runs once, on the first call, so the application object must exist by then for the quit hook
    // to be connected.
    static const bool endsAtQuit = [] {
        if (auto *application = QCoreApplication::instance())
            QObject::connect(application, &QCoreApplication::aboutToQuit, [] { table().clear(); });
        return true;
    }();
    Q_UNUSED(endsAtQuit);
    return *sessions;
}

} // namespace

PhoneShareSession::PhoneShareSession(const QString &html, const QString &name, Completion completion,
                                     std::unique_ptr<SharePicking> picker, const QString &temporaryFolder)
    : m_picker(std::move(picker))
    , m_completion(std::move(completion))
{
    m_directory =
        QDir(temporaryFolder)
            .filePath(QStringLiteral("Corbelan-share-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    m_file = QDir(m_directory).filePath(name);
    const QByteArray path = QFile::encodeName(m_directory);
    // mkdir fails on a path that already exists, so a folder made by someone else is not adopted.
    // The throw sits outside the try below, which keeps the cleanup from deleting such a folder.
    if (::mkdir(path.constData(), 0700) != 0)
        throw FileError(QStringLiteral("Could not create the folder %1: %2.")
                            .arg(m_directory, QString::fromLocal8Bit(std::strerror(errno))));
    try {
        // The umask may only have narrowed the mode; this makes it exactly owner-only.
        if (::chmod(path.constData(), 0700) != 0)
            throw FileError(QStringLiteral("Could not protect the folder %1: %2.")
                                .arg(m_directory, QString::fromLocal8Bit(std::strerror(errno))));
        PhonePlanWriter::write(html, QUrl::fromLocalFile(m_file));
        // The page gets its mode only after it is written; until then the folder's 0700 already
        // keeps other users out.
        if (!QFile::setPermissions(m_file, kOwnerReadWrite))
            throw FileError(QStringLiteral("Could not protect the file %1.").arg(m_file));
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the folder has to
        // be removed here.
        removeDirectory();
        throw;
    }
}

PhoneShareSession::~PhoneShareSession()
{
    removeDirectory();
}

void PhoneShareSession::show(std::unique_ptr<PhoneShareSession> session, QWidget *anchor)
{
    // The reference is taken before the move empties the pointer. Registration comes before the
    // picker opens, because finish() reports nothing for a session it cannot find in the table.
    PhoneShareSession &shown = *session;
    table().push_back(std::move(session));
    shown.m_picker->show(shown.m_file, anchor, shown);
}

bool PhoneShareSession::dismissOpenPicker()
{
    for (const auto &session : table()) {
        // A chosen service means the picker has done its part and the session only waits for a
        // report.
        if (session->m_service)
            continue;
        session->m_picker->close();
        return true;
    }
    return false;
}

qsizetype PhoneShareSession::openCount()
{
    return static_cast<qsizetype>(table().size());
}

void PhoneShareSession::servicesOffered()
{
    if (!m_finished)
        m_completion(QString::fromUtf8(kChooseMessage), std::nullopt);
}

void PhoneShareSession::serviceChosen(const std::optional<QString> &title)
{
    if (!title) {
        finish(QString::fromUtf8(kCancelledMessage), std::nullopt);
        return;
    }
    m_service = title;
    if (!m_finished && title->contains(QLatin1String("Messages"), Qt::CaseInsensitive))
        m_completion(QString::fromUtf8(kMessagesWarning), std::nullopt);
}

void PhoneShareSession::shared()
{
    finish(QString::fromUtf8(kSharedMessage), std::nullopt);
}

void PhoneShareSession::shareFailed(const QString &reason, bool userCancelled)
{
    if (userCancelled)
        finish(QString::fromUtf8(kCancelledMessage), std::nullopt);
    else
        finish(std::nullopt, QString::fromUtf8(kFailedPrefix) + reason);
}

void PhoneShareSession::serviceUnavailable()
{
    // Does not finish the session: the message names the page's path, so the folder has to stay.
    if (!m_finished)
        m_completion(QString::fromUtf8(kNoFileManagerPrefix) + QDir::toNativeSeparators(m_file), std::nullopt);
}

void PhoneShareSession::finish(const std::optional<QString> &message, const std::optional<QString> &error)
{
    removeDirectory();
    if (m_finished)
        return;
    m_finished = true;
    Table &sessions = table();
    const auto found =
        std::find_if(sessions.begin(), sessions.end(),
                     [this](const std::unique_ptr<PhoneShareSession> &item) { return item.get() == this; });
    // Without a table entry there is no ownership to release, so the session is neither reported
    // nor deleted here.
    if (found == sessions.end())
        return;
    m_completion(message, error);
    // The picker may still be on the stack that called us; the session goes once it returns.
    PhoneShareSession *self = found->release();
    sessions.erase(found);
    self->deleteLater();
}

void PhoneShareSession::removeDirectory() const
{
    // QDir takes an empty path as the working directory, which would then be deleted with its
    // contents.
    if (!m_directory.isEmpty())
        QDir(m_directory).removeRecursively();
}

} // namespace corbelan

#include "foundation/UserDefaults.h"

#include "foundation/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QUuid>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corbelan {
namespace {

bool readJson(QIODevice &device, QSettings::SettingsMap &map)
{
    const QByteArray bytes = device.readAll();
    if (bytes.trimmed().isEmpty())
        return true;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    map = document.object().toVariantMap();
    return true;
}

// The settings layer buffers the write and may commit a file cut short by a full disk: the bytes
// are pushed out and synced here, so a failure stops the commit and the old file stays.
bool writeJson(QIODevice &device, const QSettings::SettingsMap &map)
{
    const QByteArray bytes = QJsonDocument(QJsonObject::fromVariantMap(map)).toJson();
    if (device.write(bytes) != bytes.size())
        return false;
    auto *file = qobject_cast<QFileDevice *>(&device);
    if (file == nullptr)
        return true;
    return file->flush() && file->error() == QFileDevice::NoError && file->size() == bytes.size()
           && ::fsync(file->handle()) == 0;
}

QSettings::Format storeFormat()
{
#if defined(Q_OS_MACOS)
    return QSettings::NativeFormat;
#else
    static const QSettings::Format json = QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson);
    return json;
#endif
}

QString lockFileOf(const QString &file)
{
    // The settings layer locks "<file>.lock" around each write.
    return file + QStringLiteral(".lock");
}

// Moves an unreadable settings file out of the way (a rename: nothing is copied or lost).
void keepAside(const QString &file)
{
    if (!moveUnreadableAside(file))
        throw FileError(QStringLiteral("Could not keep the unreadable settings file %1 aside: %2.")
                            .arg(file, qt_error_string(errno)));
}

} // namespace

UserDefaults::UserDefaults()
{
    open([] {
        return std::make_unique<QSettings>(storeFormat(), QSettings::UserScope, QStringLiteral("Corbelan"),
                                           QStringLiteral("Tessary"));
    });
}

UserDefaults::UserDefaults(const QString &jsonFile)
{
#if defined(Q_OS_MACOS)
    static const QSettings::Format json = QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson);
    open([jsonFile] { return std::make_unique<QSettings>(jsonFile, json); });
#else
    open([jsonFile] { return std::make_unique<QSettings>(jsonFile, storeFormat()); });
#endif
}

UserDefaults::~UserDefaults()
{
    // QSettings writes pending changes as it goes.
    clearStaleLock();
}

void UserDefaults::open(const std::function<std::unique_ptr<QSettings>()> &make)
{
    m_make = make;
    m_settings = make();
    const QFileInfo file(m_settings->fileName());
    clearStaleLock();
    try {
        removeLeftoverTemporaryFiles(file.absolutePath(),
                                     [name = file.fileName()](const QString &target) { return target == name; });
    } catch (const FileError &) {
        // Tried again the next time the store opens.
    }
    if (m_settings->status() != QSettings::FormatError)
        return;
    // Left as it is, the unreadable file would be replaced by the first write with only the keys
    // written since, and everything else in it lost.
    m_settings.reset();
    try {
        keepAside(file.absoluteFilePath());
    } catch (const FileError &error) {
        qWarning("%s", error.what());
    }
    m_settings = make();
}

void UserDefaults::clearStaleLock() const
{
    (void)takeOverStaleLock(lockFileOf(m_settings->fileName()));
}

bool UserDefaults::takeOverStaleLock(const QString &lockFile)
{
    const QByteArray path = QFile::encodeName(lockFile);
    const int descriptor = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat attributes
    {
    };
    bool takenOver = false;
    // Holding the lock ourselves while deleting it, as the settings layer does with a stale lock,
    // so that no one who takes it meanwhile loses it.
    if (::fstat(descriptor, &attributes) == 0 && S_ISREG(attributes.st_mode)
        && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
        takenOver = ::unlink(path.constData()) == 0;
    ::close(descriptor);
    return takenOver;
}

QVariant UserDefaults::value(const QString &key) const
{
    return m_settings->value(key);
}

bool UserDefaults::contains(const QString &key) const
{
    return m_settings->contains(key);
}

// Each change may be written at once or at the next turn of the event loop: a stale lock goes first.
void UserDefaults::setValue(const QString &key, const QVariant &value)
{
    clearStaleLock();
    m_settings->setValue(key, value);
    (void)sync();
}

void UserDefaults::remove(const QString &key)
{
    clearStaleLock();
    m_settings->remove(key);
    (void)sync();
}

std::optional<QString> UserDefaults::sync()
{
    clearStaleLock();
    if (m_settings->status() != QSettings::NoError) {
        // The settings layer keeps its first error for good; a fresh object over the same file
        // shares the unsaved changes and reports this attempt alone.
        std::unique_ptr<QSettings> fresh = m_make();
        m_settings = std::move(fresh);
    }
    m_settings->sync();
    std::optional<QString> failure;
    if (m_settings->status() != QSettings::NoError)
        failure = QStringLiteral("Tessary can’t save its settings to %1: %2. Changes stay in effect until Tessary "
                                 "quits.")
                      .arg(QDir::toNativeSeparators(fileName()),
                           m_settings->status() == QSettings::FormatError
                               ? QStringLiteral("the file can’t be read")
                               : QStringLiteral("the file or its folder can’t be written"));
    if (failure != m_saveFailure) {
        m_saveFailure = failure;
        if (m_observer)
            m_observer(m_saveFailure);
    }
    return failure;
}

void UserDefaults::setSaveFailureObserver(std::function<void(const std::optional<QString> &)> observer)
{
    m_observer = std::move(observer);
}

QString UserDefaults::fileName() const
{
    return m_settings->fileName();
}

} // namespace corbelan

#include "foundation/UserDefaults.h"

#include "foundation/AtomicFile.h"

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

bool writeJson(QIODevice &device, const QSettings::SettingsMap &map)
{
    const QByteArray bytes = QJsonDocument(QJsonObject::fromVariantMap(map)).toJson();
    return device.write(bytes) == bytes.size();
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
}

void UserDefaults::remove(const QString &key)
{
    clearStaleLock();
    m_settings->remove(key);
}

void UserDefaults::sync()
{
    clearStaleLock();
    m_settings->sync();
}

} // namespace corbelan

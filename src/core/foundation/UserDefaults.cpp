#include "foundation/UserDefaults.h"

#include "foundation/SettingsFile.h"

#include <QDir>
#include <QStandardPaths>

#if defined(Q_OS_MACOS)
#include <QSettings>
#endif

namespace corbelan {

// Where the values live: a JSON settings file, or the platform's own store.
class UserDefaults::Store
{
public:
    virtual ~Store() = default;
    [[nodiscard]] virtual QVariant value(const QString &key) const = 0;
    [[nodiscard]] virtual bool contains(const QString &key) const = 0;
    virtual void setValue(const QString &key, const QVariant &value) = 0;
    virtual void remove(const QString &key) = 0;
    // The reason a write failed, worded to follow "can’t save its settings to <file>: ".
    [[nodiscard]] virtual std::optional<QString> sync() = 0;
    [[nodiscard]] virtual QString fileName() const = 0;
};

namespace {

class JsonStore final : public UserDefaults::Store
{
public:
    explicit JsonStore(const QString &file)
        : m_file(file)
    {
    }
    QVariant value(const QString &key) const override { return m_file.value(key); }
    bool contains(const QString &key) const override { return m_file.contains(key); }
    void setValue(const QString &key, const QVariant &value) override { m_file.setValue(key, value); }
    void remove(const QString &key) override { m_file.remove(key); }
    std::optional<QString> sync() override
    {
        const std::optional<SettingsFile::Failure> failure = m_file.sync();
        if (!failure)
            return std::nullopt;
        switch (*failure) {
        case SettingsFile::Failure::Unreadable:
            return QStringLiteral("the file can’t be read");
        case SettingsFile::Failure::Unwritable:
            return QStringLiteral("the file or its folder can’t be written");
        case SettingsFile::Failure::Locked:
            return QStringLiteral("another program kept them locked");
        case SettingsFile::Failure::LockUnusable:
            return QStringLiteral("their lock file %1 can’t be used").arg(QDir::toNativeSeparators(m_file.lockPath()));
        }
        return QStringLiteral("the file or its folder can’t be written");
    }
    QString fileName() const override { return m_file.path(); }

private:
    SettingsFile m_file;
};

#if defined(Q_OS_MACOS)
// The platform's user defaults, which lock and write on their own.
class NativeStore final : public UserDefaults::Store
{
public:
    NativeStore()
        : m_settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Corbelan"),
                     QStringLiteral("Tessary"))
    {
    }
    QVariant value(const QString &key) const override { return m_settings.value(key); }
    bool contains(const QString &key) const override { return m_settings.contains(key); }
    void setValue(const QString &key, const QVariant &value) override { m_settings.setValue(key, value); }
    void remove(const QString &key) override { m_settings.remove(key); }
    std::optional<QString> sync() override
    {
        m_settings.sync();
        if (m_settings.status() == QSettings::NoError)
            return std::nullopt;
        return QStringLiteral("the file or its folder can’t be written");
    }
    QString fileName() const override { return m_settings.fileName(); }

private:
    QSettings m_settings;
};
#endif

} // namespace

UserDefaults::UserDefaults()
{
#if defined(Q_OS_MACOS)
    m_store = std::make_unique<NativeStore>();
#else
    m_store = std::make_unique<JsonStore>(defaultFile());
#endif
}

UserDefaults::UserDefaults(const QString &jsonFile)
    : m_store(std::make_unique<JsonStore>(jsonFile))
{
}

UserDefaults::~UserDefaults() = default;

QString UserDefaults::defaultFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Corbelan/Tessary.json"));
}

QVariant UserDefaults::value(const QString &key) const
{
    return m_store->value(key);
}

bool UserDefaults::contains(const QString &key) const
{
    return m_store->contains(key);
}

void UserDefaults::setValue(const QString &key, const QVariant &value)
{
    m_store->setValue(key, value);
    (void)sync();
}

void UserDefaults::remove(const QString &key)
{
    m_store->remove(key);
    (void)sync();
}

std::optional<QString> UserDefaults::sync()
{
    std::optional<QString> failure;
    if (const std::optional<QString> reason = m_store->sync())
        failure = QStringLiteral("Tessary can’t save its settings to %1: %2. Changes stay in effect until Tessary "
                                 "quits.")
                      .arg(QDir::toNativeSeparators(fileName()), *reason);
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
    return m_store->fileName();
}

} // namespace corbelan

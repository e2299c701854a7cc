#include "foundation/UserDefaults.h"

#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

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

} // namespace

UserDefaults::UserDefaults()
    : m_settings(std::make_unique<QSettings>(storeFormat(), QSettings::UserScope, QStringLiteral("Corbelan"),
                                             QStringLiteral("Tessary")))
{
}

UserDefaults::UserDefaults(const QString &jsonFile)
{
#if defined(Q_OS_MACOS)
    static const QSettings::Format json = QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson);
    m_settings = std::make_unique<QSettings>(jsonFile, json);
#else
    m_settings = std::make_unique<QSettings>(jsonFile, storeFormat());
#endif
}

UserDefaults::~UserDefaults() = default;

QVariant UserDefaults::value(const QString &key) const
{
    return m_settings->value(key);
}

bool UserDefaults::contains(const QString &key) const
{
    return m_settings->contains(key);
}

void UserDefaults::setValue(const QString &key, const QVariant &value)
{
    m_settings->setValue(key, value);
}

void UserDefaults::remove(const QString &key)
{
    m_settings->remove(key);
}

void UserDefaults::sync()
{
    m_settings->sync();
}

} // namespace corbelan

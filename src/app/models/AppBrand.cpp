#include "AppBrand.h"

#include <QMetaType>
#include <QStringList>

// The build passes its settings in; a build without them still compiles to honest defaults.
#ifndef TESSARY_WEBSITE
#define TESSARY_WEBSITE ""
#endif
#ifndef TESSARY_SUPPORT_EMAIL
#define TESSARY_SUPPORT_EMAIL ""
#endif
#ifndef TESSARY_SHORT_VERSION
#define TESSARY_SHORT_VERSION ""
#endif
#ifndef TESSARY_BUILD_NUMBER
#define TESSARY_BUILD_NUMBER ""
#endif
#ifndef TESSARY_SOURCE_COMMIT
#define TESSARY_SOURCE_COMMIT ""
#endif

namespace corbelan::AppBrand {
namespace {

// Names set aside for documentation and tests: they never reach a real maker.
bool isRealHost(const QString &host)
{
    if (host.isEmpty() || !host.contains(QLatin1Char('.')))
        return false;
    const QString lower = host.toLower();
    for (const char *reserved : {".example", ".invalid", ".test", ".localhost"}) {
        if (lower.endsWith(QLatin1String(reserved)))
            return false;
    }
    for (const char *reserved : {"example.com", "example.net", "example.org"}) {
        if (lower == QLatin1String(reserved) || lower.endsWith(QLatin1Char('.') + QLatin1String(reserved)))
            return false;
    }
    return true;
}

std::optional<QUrl> page(const QString &path)
{
    std::optional<QUrl> site = siteFrom(QStringLiteral(TESSARY_WEBSITE));
    if (site)
        site->setPath(path);
    return site;
}

std::optional<QString> textOf(const QVariantMap &information, const char *key)
{
    const QVariant value = information.value(QLatin1String(key));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

void insertWhenSet(QVariantMap &information, const char *key, const char *setting)
{
    const QString text = QString::fromUtf8(setting);
    if (!text.isEmpty())
        information.insert(QLatin1String(key), text);
}

} // namespace

QString name()
{
    return QStringLiteral("Tessary");
}

std::optional<QUrl> siteFrom(const QString &configured)
{
    const QUrl site(configured, QUrl::StrictMode);
    if (!site.isValid() || site.scheme() != QLatin1String("https") || !isRealHost(site.host()))
        return std::nullopt;
    return site;
}

std::optional<QString> addressFrom(const QString &configured)
{
    const QStringList parts = configured.trimmed().split(QLatin1Char('@'));
    if (parts.size() != 2 || parts.first().isEmpty() || !isRealHost(parts.last()))
        return std::nullopt;
    return configured.trimmed();
}

std::optional<QUrl> support()
{
    return page(QStringLiteral("/support/"));
}

std::optional<QUrl> privacy()
{
    return page(QStringLiteral("/privacy/"));
}

std::optional<QUrl> newerVersion()
{
    return page(QStringLiteral("/download/"));
}

std::optional<QString> supportEmail()
{
    return addressFrom(QStringLiteral(TESSARY_SUPPORT_EMAIL));
}

QVariantMap information()
{
    QVariantMap information;
    insertWhenSet(information, kShortVersionKey, TESSARY_SHORT_VERSION);
    insertWhenSet(information, kBuildKey, TESSARY_BUILD_NUMBER);
    insertWhenSet(information, kSourceCommitKey, TESSARY_SOURCE_COMMIT);
    return information;
}

QString version()
{
    return version(information());
}

QString version(const QVariantMap &information)
{
    return textOf(information, kShortVersionKey).value_or(QStringLiteral("development"));
}

QString build()
{
    return build(information());
}

QString build(const QVariantMap &information)
{
    return textOf(information, kBuildKey).value_or(QString());
}

std::optional<QString> sourceCommit()
{
    return sourceCommit(information());
}

std::optional<QString> sourceCommit(const QVariantMap &information)
{
    return textOf(information, kSourceCommitKey);
}

QString shownCommit(const QString &commit)
{
    return commit.left(kShownCommitCharacters);
}

} // namespace corbelan::AppBrand

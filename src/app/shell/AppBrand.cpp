/*
 * Answers who the program is: its name, pages, support address, version, build and source commit.
 * The build's settings arrive as macros; information() gathers three of them in a map, and the
 * readers take their value from such a map. Each reader has a form that accepts a map, so the same
 * rules apply to any other set of values.
 */
#include "AppBrand.h"

#include <QMetaType>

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

// setPath() replaces whatever path the configured site has, so the pages hang directly below its
// host.
QUrl page(const QString &path)
{
    QUrl site(QStringLiteral(TESSARY_WEBSITE));
    site.setPath(path);
    return site;
}

// Only a real string counts. A missing key gives an invalid variant and a number keeps its own
// type, so both yield nothing and the caller's fallback applies.
std::optional<QString> textOf(const QVariantMap &information, const char *key)
{
    const QVariant value = information.value(QLatin1String(key));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

// Leaving an empty setting out, rather than storing empty text, is what lets version() fall back
// to "development".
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

QUrl support()
{
    return page(QStringLiteral("/support/"));
}

QUrl privacy()
{
    return page(QStringLiteral("/privacy/"));
}

QUrl newerVersion()
{
    return page(QStringLiteral("/download/"));
}

QString supportEmail()
{
    return QStringLiteral(TESSARY_SUPPORT_EMAIL);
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

// A commit shorter than the limit comes back whole.
QString shownCommit(const QString &commit)
{
    return commit.left(kShownCommitCharacters);
}

} // namespace corbelan::AppBrand

#include "SupportEmail.h"

#include "models/AppBrand.h"

#include <QUrlQuery>

namespace corbelan {

QUrl supportEmailUrl(const QString &address, const QString &version, const QString &build,
                     const std::optional<QString> &sourceCommit, const QString &operatingSystem)
{
    // A build without a number is named by its version alone, never with an empty "()".
    const QString named = QStringLiteral("Tessary ") + version
                          + (build.isEmpty() ? QString() : QStringLiteral(" (") + build + QLatin1Char(')'));
    QString footer = named;
    if (sourceCommit)
        footer += QStringLiteral(" · ") + AppBrand::shownCommit(*sourceCommit);
    footer += QStringLiteral(" · ") + operatingSystem;

    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), named + QStringLiteral(" help"));
    query.addQueryItem(QStringLiteral("body"), QStringLiteral("\n\n—\n") + footer);
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    url.setQuery(query);
    return url;
}

} // namespace corbelan

#include "SupportEmail.h"

#include "AppBrand.h"

#include <QUrlQuery>

namespace corbelan {

QUrl supportEmailUrl(const QString &address, const QString &version, const QString &build,
                     const std::optional<QString> &sourceCommit, const QString &operatingSystem)
{
    QString footer = QStringLiteral("Tessary ") + version + QStringLiteral(" (") + build + QLatin1Char(')');
    if (sourceCommit)
        footer += QStringLiteral(" · ") + AppBrand::shownCommit(*sourceCommit);
    footer += QStringLiteral(" · ") + operatingSystem;

    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"),
                       QStringLiteral("Tessary ") + version + QStringLiteral(" (") + build + QStringLiteral(") help"));
    query.addQueryItem(QStringLiteral("body"), QStringLiteral("\n\n—\n") + footer);
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    url.setQuery(query);
    return url;
}

} // namespace corbelan

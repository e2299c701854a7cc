#include "design/ExternalLink.h"

#include <QDesktopServices>
#include <QUrl>

namespace corbelan::ExternalLink {

namespace {

Opener &currentOpener()
{
    static Opener opener;
    return opener;
}

} // namespace

void open(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return;
    // QUrl lower-cases the scheme it reports, so the exact spelling is read from the text.
    const qsizetype colon = address.indexOf(QLatin1Char(':'));
    if (colon < 0 || QStringView(address).left(colon) != QLatin1String("https"))
        return;
    if (const Opener &opener = currentOpener())
        opener(url);
    else
        QDesktopServices::openUrl(url);
}

void setOpener(Opener opener)
{
    currentOpener() = std::move(opener);
}

} // namespace corbelan::ExternalLink

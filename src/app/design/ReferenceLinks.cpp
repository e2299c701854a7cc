#include "design/ReferenceLinks.h"

#include "design/ExternalLink.h"
#include "design/LinkButton.h"
#include "design/Theme.h"

#include <QVBoxLayout>

namespace corbelan {

ReferenceLinks::ReferenceLinks(const QList<Source> &sources, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::Space::xxs);
    for (const Source &source : sources) {
        const QString url = source.url;
        layout->addWidget(
            new LinkButton(
                source.label, LinkButton::Kind::External, source.label, [url] { ExternalLink::open(url); }, this),
            0, Qt::AlignLeft);
    }
}

} // namespace corbelan

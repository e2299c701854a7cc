#include "views/common/SourceLinks.h"

namespace corbelan {

ReferenceLinks *sourceLinks(const QList<SourceReference> &sources, QWidget *parent)
{
    QList<ReferenceLinks::Source> links;
    for (const SourceReference &source : sources)
        links.append({source.id, source.label, source.url});
    return new ReferenceLinks(links, parent);
}

} // namespace corbelan

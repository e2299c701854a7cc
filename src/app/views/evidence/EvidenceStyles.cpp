/*
 * Supplies the evidence page's one shared set of measures, built on first use and handed out by
 * reference.
 */
#include "views/evidence/EvidenceStyles.h"

namespace corbelan {

const EvidenceStyle &EvidenceStyle::standard()
{
    static const EvidenceStyle style{
        .spacing = Theme::Space::xl,
        .sectionSpacing = Theme::Space::s,
        .cardPadding = Theme::Space::l,
        .verdictGlyphSize = 16,
    };
    return style;
}

} // namespace corbelan

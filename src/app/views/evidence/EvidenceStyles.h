#pragma once

#include "design/Styles.h"

namespace corbelan {

// The measures of the evidence page, built from the theme tokens in EvidenceStyles.cpp; the
// page holds no literals of its own.
struct EvidenceStyle
{
    int spacing = 0;          // between the page's sections
    int sectionSpacing = 0;   // between a section's heading and its content
    int cardPadding = 0;      // inside a card, on every edge
    int verdictGlyphSize = 0; // the verdict's glyph beside its label

    [[nodiscard]] static const EvidenceStyle &standard();
};

} // namespace corbelan

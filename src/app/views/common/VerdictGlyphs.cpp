#include "views/common/VerdictGlyphs.h"

namespace corbelan {

GlyphMark glyphMark(VerdictKind kind)
{
    switch (kind) {
    case VerdictKind::Installed:
    case VerdictKind::Supported:
        return GlyphMark::Check;
    case VerdictKind::Experimental:
    case VerdictKind::IdentityConflict:
        return GlyphMark::Exclamation;
    case VerdictKind::Blocked:
        return GlyphMark::Cross;
    case VerdictKind::Downgrade:
        return GlyphMark::Down;
    case VerdictKind::Insufficient:
    case VerdictKind::UnknownModel:
    case VerdictKind::NeedsOSConfirmation:
        return GlyphMark::Question;
    }
    return GlyphMark::Question;
}

GlyphMark readinessGlyphMark(const QString &grade)
{
    if (grade == QLatin1String("official"))
        return GlyphMark::Info;
    if (grade == QLatin1String("verify"))
        return GlyphMark::Exclamation;
    if (grade == QLatin1String("hold"))
        return GlyphMark::Pause;
    return GlyphMark::Cross;
}

GlyphMark summaryRowMark(const USBSummaryRow &row)
{
    return glyphMark(row.tone, {.neutral = GlyphMark::Minus, .info = GlyphMark::Question});
}

} // namespace corbelan

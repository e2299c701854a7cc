#pragma once

#include "compat/engine/MacOSOption.h"
#include "design/GlyphMark.h"

#include <QString>

namespace corbelan {

// The glyph and word a macOS option is shown with.
struct MacOSOptionStatus
{
    GlyphMark mark = GlyphMark::Question;
    QString word;

    bool operator==(const MacOSOptionStatus &) const = default;

    // A tile's status: "Installed" with a check for the running release, else by route.
    [[nodiscard]] static MacOSOptionStatus forTile(const MacOSOption &option);
};

// The mark of a route, compared exactly: check, plus, exclamation, cross; question otherwise.
[[nodiscard]] GlyphMark routeMark(const QString &route);

// "macOS " and the major: whole majors without decimals (14, not 14.0), others in the shortest
// decimal form that reads back as the same number (10.15).
[[nodiscard]] QString releaseNumberText(double major);

// What assistive technology reads for an option: "macOS " + name, ", installed" when it runs,
// ", " + its label, and ", newest stable choice" when the map marks it so.
[[nodiscard]] QString optionAccessibleLabel(const MacOSOption &option, bool newestStable);

} // namespace corbelan

#pragma once

#include "compat/engine/MacOSOption.h"
#include "foundation/Tone.h"

#include <QList>
#include <QString>

namespace corbelan {

// How a release on the macOS map can be reached; the map groups adjacent tiles by it.
enum class MacOSBand { Apple, OpenCore, Unavailable, Unknown };

// "apple", "oclp-stable" or "oclp-prerelease", "none", and anything else (compared exactly).
[[nodiscard]] MacOSBand macOSBand(const QString &route);
// Positive, caution, critical and neutral.
[[nodiscard]] Tone tone(MacOSBand band);
// "Supported by Apple", "With OpenCore Legacy Patcher", "Not available", "Unconfirmed".
[[nodiscard]] QString title(MacOSBand band);
// "Apple", "OpenCore", "Not available", "Unconfirmed".
[[nodiscard]] QString shortTitle(MacOSBand band);
// What a band's header reads: the short title over a single tile, else the title; upper case.
[[nodiscard]] QString headerText(MacOSBand band, bool single);

// A run of adjacent options that share a band.
struct MacOSBandGroup
{
    MacOSBand band = MacOSBand::Unknown;
    QList<MacOSOption> options;

    bool operator==(const MacOSBandGroup &) const = default;
};

// The options in their given order, cut wherever the band changes; a band whose options are
// not adjacent gives several groups.
[[nodiscard]] QList<MacOSBandGroup> bandGroups(const QList<MacOSOption> &options);

} // namespace corbelan

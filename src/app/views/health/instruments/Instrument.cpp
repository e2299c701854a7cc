/*
 * Supplies the shared instrument fonts and maps a tone to the colour its value is drawn in.
 */
#include "views/health/instruments/Instrument.h"

#include <QFont>

namespace corbelan::Instrument {

const QFont &value()
{
    // Built on the first call, which must come after the application object exists, as QFont needs
    // it.
    static const QFont font = Theme::Font::system(30, QFont::DemiBold);
    return font;
}

const QFont &valueSmall()
{
    static const QFont font = Theme::Font::system(20, QFont::DemiBold);
    return font;
}

const QFont &unit()
{
    static const QFont font = Theme::Font::system(12, QFont::Medium);
    return font;
}

const QFont &reading()
{
    static const QFont font = Theme::Font::system(13, QFont::Medium);
    return font;
}

DynamicColor stroke(Tone tone)
{
    // Without a default label, compilers can warn when a new Tone is not handled here.
    switch (tone) {
    case Tone::Critical:
        return Theme::Color::tone(Tone::Critical);
    case Tone::Caution:
        return caution;
    case Tone::Positive:
    case Tone::Neutral:
    case Tone::Info:
        break;
    }
    return Theme::Color::accent;
}

} // namespace corbelan::Instrument

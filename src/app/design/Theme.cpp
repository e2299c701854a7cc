#include "design/Theme.h"

#include <QFont>
#include <QFontDatabase>

namespace corbelan {

namespace {

constexpr qreal kToneFillLightAlpha = 0.075;
constexpr qreal kToneFillDarkAlpha = 0.15;
constexpr qreal kToneBorderLightAlpha = 0.34;
constexpr qreal kToneBorderDarkAlpha = 0.42;

QFont makeFont(int pixelSize, int weight, bool monospaced = false)
{
    QFont font = QFontDatabase::systemFont(monospaced ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont);
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    return font;
}

} // namespace

QColor DynamicColor::resolved(bool isDark) const
{
    QColor color = QColor::fromRgb(isDark ? dark : light);
    color.setAlphaF(float(isDark ? darkAlpha : lightAlpha));
    return color;
}

QColor colorFromHex(quint32 value)
{
    return QColor::fromRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

namespace Theme::Font {

const QFont &paneTitle()
{
    static const QFont font = makeFont(22, QFont::Bold);
    return font;
}

const QFont &verdict()
{
    static const QFont font = makeFont(21, QFont::Bold);
    return font;
}

const QFont &identity()
{
    static const QFont font = makeFont(17, QFont::DemiBold);
    return font;
}

const QFont &section()
{
    static const QFont font = makeFont(15, QFont::DemiBold);
    return font;
}

const QFont &rowTitle()
{
    static const QFont font = makeFont(13, QFont::DemiBold);
    return font;
}

const QFont &body()
{
    static const QFont font = makeFont(13, QFont::Normal);
    return font;
}

const QFont &bodyMedium()
{
    static const QFont font = makeFont(13, QFont::Medium);
    return font;
}

const QFont &supporting()
{
    static const QFont font = makeFont(12, QFont::Normal);
    return font;
}

const QFont &label()
{
    static const QFont font = makeFont(12, QFont::DemiBold);
    return font;
}

const QFont &eyebrow()
{
    static const QFont font = makeFont(11, QFont::DemiBold);
    return font;
}

const QFont &mono()
{
    static const QFont font = makeFont(12, QFont::Normal, true);
    return font;
}

QFont system(int pixelSize, int weight)
{
    return makeFont(pixelSize, weight);
}

} // namespace Theme::Font

namespace Theme::Color {

DynamicColor nsTone(Tone tone)
{
    switch (tone) {
    case Tone::Positive:
        return nsDynamic(0x16652A, 0x67D487);
    case Tone::Caution:
        return nsDynamic(0x8A4A00, 0xFFB648);
    case Tone::Critical:
        return nsDynamic(0xB0251B, 0xFF8F84);
    case Tone::Neutral:
        return nsDynamic(0x4C5664, 0xC5CBD5);
    case Tone::Info:
        return nsDynamic(0x1A58B3, 0x82B6FF);
    }
    return nsDynamic(0x4C5664, 0xC5CBD5);
}

DynamicColor toneFill(Tone tone)
{
    return nsTone(tone).withAlphas(kToneFillLightAlpha, kToneFillDarkAlpha);
}

DynamicColor toneBorder(Tone tone)
{
    return nsTone(tone).withAlphas(kToneBorderLightAlpha, kToneBorderDarkAlpha);
}

} // namespace Theme::Color

} // namespace corbelan

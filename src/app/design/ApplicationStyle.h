#pragma once

#include "design/Theme.h"

#include <QProxyStyle>

namespace corbelan {

// The scroll bars the toolkit draws: a handle that stands out from its track in both appearances,
// darker (light) or lighter (dark) while hovered and pressed.
struct ScrollBarStyle
{
    DynamicColor track;
    DynamicColor knob;
    DynamicColor hoverKnob;
    DynamicColor pressedKnob;
    DynamicColor disabledKnob;
    int knobInset = 0;    // between the handle and the track's long edges
    int knobEndInset = 0; // at the handle's two ends

    [[nodiscard]] static const ScrollBarStyle &standard();
};

// The toolkit's style for this desktop with the scroll bars in the theme's colours: the default
// style draws the handle and its track from nearly one colour, so the handle got lost in the
// light appearance. Everything else is the base style's.
class ApplicationStyle final : public QProxyStyle
{
public:
    // Takes `base` over; a null one stands for the application's default style.
    explicit ApplicationStyle(QStyle *base = nullptr, const ScrollBarStyle &style = ScrollBarStyle::standard());

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;

private:
    const ScrollBarStyle &m_style;
};

} // namespace corbelan

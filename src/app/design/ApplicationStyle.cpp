#include "design/ApplicationStyle.h"

#include "design/Appearance.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionSlider>

#include <algorithm>

namespace corbelan {

namespace {

const DynamicColor &knobColor(const QStyleOptionSlider &bar, const ScrollBarStyle &style)
{
    if (!(bar.state & QStyle::State_Enabled))
        return style.disabledKnob;
    if (!(bar.activeSubControls & QStyle::SC_ScrollBarSlider))
        return style.knob;
    if (bar.state & QStyle::State_Sunken)
        return style.pressedKnob;
    return bar.state & QStyle::State_MouseOver ? style.hoverKnob : style.knob;
}

} // namespace

const ScrollBarStyle &ScrollBarStyle::standard()
{
    // Each handle keeps a contrast of at least 3:1 against its track.
    static const ScrollBarStyle style{
        .track = Theme::Color::nsDynamic(0xE6ECF5, 0x121B2D),
        .knob = Theme::Color::nsDynamic(0x738299, 0x62748F),
        .hoverKnob = Theme::Color::nsDynamic(0x5F6E86, 0x7A8CA8),
        .pressedKnob = Theme::Color::nsDynamic(0x4C5B73, 0x93A5C0),
        .disabledKnob = Theme::Color::separator,
        .knobInset = 3,
        .knobEndInset = 2,
    };
    return style;
}

ApplicationStyle::ApplicationStyle(QStyle *base, const ScrollBarStyle &style)
    : QProxyStyle(base)
    , m_style(style)
{
}

// The base style draws the bar with its arrows; the track and the handle are painted over its own.
void ApplicationStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                          const QWidget *widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar)
        return;
    const ScrollBarStyle &style = m_style;
    const Appearance &appearance = Appearance::shared();
    const QRect groove = subControlRect(control, bar, SC_ScrollBarGroove, widget);
    const QRect slider = subControlRect(control, bar, SC_ScrollBarSlider, widget);
    painter->save();
    painter->fillRect(groove, appearance.resolve(style.track));
    if (bar->subControls & SC_ScrollBarSlider && slider.isValid()) {
        const bool horizontal = bar->orientation == Qt::Horizontal;
        const int across = style.knobInset;
        const QRectF knob = QRectF(slider).adjusted(
            horizontal ? style.knobEndInset : across, horizontal ? across : style.knobEndInset,
            horizontal ? -style.knobEndInset : -across, horizontal ? -across : -style.knobEndInset);
        const qreal radius = std::min(knob.width(), knob.height()) / 2;
        QPainterPath path;
        path.addRoundedRect(knob, radius, radius);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(path, appearance.resolve(knobColor(*bar, style)));
    }
    painter->restore();
}

} // namespace corbelan

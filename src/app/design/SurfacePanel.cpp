#include "design/SurfacePanel.h"

#include "design/Appearance.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace corbelan {

namespace {

SurfacePanel *wrapped(QWidget *content, std::optional<Tone> tone, QWidget *parent)
{
    auto *panel = new SurfacePanel(tone, parent);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    return panel;
}

} // namespace

SurfacePanel::SurfacePanel(std::optional<Tone> tone, QWidget *parent, const SurfaceStyle &style)
    : QWidget(parent)
    , m_style(style)
    , m_tone(tone)
{
    connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { update(); });
}

void SurfacePanel::setTone(std::optional<Tone> tone)
{
    m_tone = tone;
    update();
}

DynamicColor SurfacePanel::fillFor(std::optional<Tone> tone, const SurfaceStyle &style)
{
    if (!tone)
        return style.fill;
    // Caution panels are pale blue; the caution colour is left to their border.
    return *tone == Tone::Caution ? style.cautionFill : Theme::Color::toneFill(*tone);
}

DynamicColor SurfacePanel::borderFor(std::optional<Tone> tone, const SurfaceStyle &style)
{
    return tone ? Theme::Color::toneBorder(*tone) : style.border;
}

void SurfacePanel::paintEvent(QPaintEvent *)
{
    const Appearance &appearance = Appearance::shared();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal half = m_style.lineWidth / 2;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), m_style.radius, m_style.radius);
    painter.fillPath(shape, appearance.resolve(fillFor(m_tone, m_style)));
    painter.setPen(QPen(appearance.resolve(borderFor(m_tone, m_style)), m_style.lineWidth));
    painter.drawPath(shape);
}

SurfacePanel *groupedSurface(QWidget *content, QWidget *parent)
{
    return wrapped(content, std::nullopt, parent);
}

SurfacePanel *tonePanel(QWidget *content, Tone tone, QWidget *parent)
{
    return wrapped(content, tone, parent);
}

} // namespace corbelan

/*
 * Shows a single line of text that gives way in width before it is cut. The size hints offer the
 * layout a range from the full to the shrunk width, and painting fits the text into whatever width
 * results, using the same minimum scale.
 */
#include "views/health/instruments/FittedLabel.h"

#include "design/Appearance.h"
#include "views/common/FittedText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace corbelan {

FittedLabel::FittedLabel(const QString &text, const QFont &font, const DynamicColor &color, qreal minimumScale,
                         QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_font(font)
    , m_color(color)
    , m_minimumScale(minimumScale)
{
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { update(); });
}

void FittedLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    // The text decides both size hints, so the layout has to be asked again as well as the widget
    // repainted.
    updateGeometry();
    update();
}

QSize FittedLabel::sizeHint() const
{
    return {static_cast<int>(std::ceil(QFontMetricsF(m_font).horizontalAdvance(m_text))), lineHeight(m_font)};
}

QSize FittedLabel::minimumSizeHint() const
{
    // Rounded up so the smallest scale still has room: a hint of 101 at 0.8 gives 81, not 80.
    return {static_cast<int>(std::ceil(sizeHint().width() * m_minimumScale)), lineHeight(m_font)};
}

void FittedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawFittedText(painter, QRectF(rect()), m_text, m_font, m_color.resolved(Appearance::shared().isDark()),
                   m_minimumScale);
}

} // namespace corbelan

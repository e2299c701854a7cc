/*
 * Draws a dot with a text beside it, in a widget fixed to the size that text needs. Sizing and
 * painting use the same font, dot size and spacing, so a change to one must be made in the other
 * or the text is clipped.
 */
#include "views/health/instruments/Legend.h"

#include "design/Appearance.h"
#include "design/DesignAccessibility.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace corbelan {

Legend::Legend(const DynamicColor &color, const QString &title, QWidget *parent, const LegendStyle &style)
    : QWidget(parent)
    , m_style(style)
    , m_color(color)
    , m_title(title)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(title);
    markSummarised(this, QAccessible::StaticText);
    // Colours are resolved at paint time, so a repaint is enough when the appearance changes.
    connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { update(); });
}

QSize Legend::sizeHint() const
{
    const QFontMetricsF metrics(m_style.font);
    const qreal width = m_style.dotSize + m_style.spacing + metrics.horizontalAdvance(m_title);
    // Rounded up, because a lost fraction could clip the last letter.
    return {int(std::ceil(width)), int(std::ceil(std::max(m_style.dotSize, metrics.height())))};
}

QSize Legend::minimumSizeHint() const
{
    return sizeHint();
}

void Legend::paintEvent(QPaintEvent *)
{
    const bool dark = Appearance::shared().isDark();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color.resolved(dark));
    // Centres the dot: with a height of 16 and a dot of 7 it starts at 4.5.
    painter.drawEllipse(QRectF(0, (height() - m_style.dotSize) / 2, m_style.dotSize, m_style.dotSize));
    painter.setFont(m_style.font);
    painter.setPen(m_style.textColor.resolved(dark));
    const qreal left = m_style.dotSize + m_style.spacing;
    painter.drawText(QRectF(left, 0, width() - left, height()), Qt::AlignLeft | Qt::AlignVCenter, m_title);
}

} // namespace corbelan

#include "design/StatusChip.h"

#include "design/Appearance.h"
#include "design/DesignAccessibility.h"
#include "design/StatusGlyph.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace corbelan {

StatusChip::StatusChip(const QString &title, Tone tone, QWidget *parent, const StatusChipStyle &style)
    : QWidget(parent)
    , m_style(style)
    , m_title(title)
    , m_tone(tone)
{
    setAccessibleName(m_title);
    markSummarised(this, QAccessible::StaticText);
    setFont(m_style.font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { update(); });
}

QSize StatusChip::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const qreal content = m_style.glyphSize + m_style.spacing + metrics.horizontalAdvance(m_title);
    const qreal height = std::max(qreal(m_style.glyphSize), metrics.height());
    return {int(std::ceil(content)) + 2 * m_style.horizontalPadding,
            int(std::ceil(height)) + 2 * m_style.verticalPadding};
}

QSize StatusChip::minimumSizeHint() const
{
    return sizeHint();
}

void StatusChip::paintEvent(QPaintEvent *)
{
    const bool dark = Appearance::shared().isDark();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, Theme::Color::toneFill(m_tone).resolved(dark));

    const qreal glyph = m_style.glyphSize;
    const QRectF glyphRect(m_style.horizontalPadding, (height() - glyph) / 2, glyph, glyph);
    StatusGlyph::paint(painter, glyphRect, glyphMark(m_tone), m_tone, dark);

    painter.setFont(font());
    painter.setPen(Theme::Color::tone(m_tone).resolved(dark));
    const qreal textLeft = glyphRect.right() + m_style.spacing;
    painter.drawText(QRectF(textLeft, 0, width() - textLeft, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_title);
}

} // namespace corbelan

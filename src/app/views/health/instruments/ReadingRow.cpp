#include "views/health/instruments/ReadingRow.h"

#include "design/Appearance.h"
#include "design/DesignAccessibility.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace corbelan {

ReadingRow::ReadingRow(const Content &content, QWidget *parent, const ReadingRowStyle &style)
    : QWidget(parent)
    , m_style(style)
    , m_content(content)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    markSummarised(this, QAccessible::StaticText);
    connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { update(); });
    applyContent();
}

void ReadingRow::setContent(const Content &content)
{
    if (content == m_content)
        return;
    m_content = content;
    applyContent();
    updateGeometry();
    update();
}

void ReadingRow::applyContent()
{
    QStringList parts{m_content.label};
    if (m_content.detail)
        parts << *m_content.detail;
    parts << m_content.value;
    setAccessibleName(parts.join(QStringLiteral(", ")));
}

DynamicColor ReadingRow::valueColor() const
{
    if (m_content.tone == Tone::Caution || m_content.tone == Tone::Critical)
        return Theme::Color::tone(m_content.tone);
    return m_style.valueColor;
}

QSize ReadingRow::sizeHint() const
{
    const QFontMetricsF label(m_style.labelFont);
    const QFontMetricsF detail(m_style.detailFont);
    const QFontMetricsF value(m_style.valueFont);
    qreal width = label.horizontalAdvance(m_content.label) + m_style.minimumGap + m_style.spacing
                  + value.horizontalAdvance(m_content.value);
    if (m_content.detail)
        width += detail.horizontalAdvance(*m_content.detail) + m_style.spacing;
    const qreal ascent = std::max({label.ascent(), detail.ascent(), value.ascent()});
    const qreal descent = std::max({label.descent(), detail.descent(), value.descent()});
    return {int(std::ceil(width)), int(std::ceil(ascent + descent))};
}

QSize ReadingRow::minimumSizeHint() const
{
    const QFontMetricsF value(m_style.valueFont);
    return {int(std::ceil(value.horizontalAdvance(m_content.value))), sizeHint().height()};
}

void ReadingRow::paintEvent(QPaintEvent *)
{
    const bool dark = Appearance::shared().isDark();
    const QFontMetricsF labelMetrics(m_style.labelFont);
    const QFontMetricsF detailMetrics(m_style.detailFont);
    const QFontMetricsF valueMetrics(m_style.valueFont);
    const qreal baseline = std::max({labelMetrics.ascent(), detailMetrics.ascent(), valueMetrics.ascent()});
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // The value keeps its room, then the detail, and the label takes what is left.
    qreal right = width();
    const QString value = valueMetrics.elidedText(m_content.value, Qt::ElideRight, right);
    const qreal valueWidth = valueMetrics.horizontalAdvance(value);
    painter.setFont(m_style.valueFont);
    painter.setPen(valueColor().resolved(dark));
    painter.drawText(QPointF(right - valueWidth, baseline), value);
    right -= valueWidth + m_style.spacing;

    const qreal labelNatural = labelMetrics.horizontalAdvance(m_content.label);
    if (m_content.detail && right > 0) {
        const qreal room = std::max(0.0, right - std::min(labelNatural, right / 2) - m_style.minimumGap);
        const QString detail = detailMetrics.elidedText(*m_content.detail, Qt::ElideRight, room);
        const qreal detailWidth = detailMetrics.horizontalAdvance(detail);
        painter.setFont(m_style.detailFont);
        painter.setPen(m_style.detailColor.resolved(dark));
        painter.drawText(QPointF(right - detailWidth, baseline), detail);
        right -= detailWidth + m_style.spacing;
    }
    const qreal labelRoom = std::max(0.0, right - m_style.minimumGap);
    painter.setFont(m_style.labelFont);
    painter.setPen(m_style.labelColor.resolved(dark));
    painter.drawText(QPointF(0, baseline), labelMetrics.elidedText(m_content.label, Qt::ElideRight, labelRoom));
}

} // namespace corbelan

/*
 * Lays out and paints a label, an optional detail and a value by hand, on one, two or three lines.
 * lineCount() makes the choice from the font metrics, and both heightForWidth() and paintEvent()
 * ask it, so the height a layout reserves matches the lines drawn. sizeHint() describes the
 * one-line form and is the base of the rest: its width is the limit for staying on one line and
 * its height is the height of every line. A change to the gaps in paintEvent() therefore has to be
 * repeated in sizeHint().
 */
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
    // Not fixed in height: a fixed policy would cap the wrapped lines at one line's height.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    markSummarised(this, QAccessible::StaticText);
    connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { update(); });
    // Called directly, since setContent() would return early on content equal to the one just
    // stored.
    applyContent();
}

void ReadingRow::setContent(const Content &content)
{
    // Equal content also skips updateGeometry(), so a caller that refreshes often with the same
    // texts causes no new layout.
    if (content == m_content)
        return;
    m_content = content;
    // Reads m_content, so it has to follow the assignment.
    applyContent();
    updateGeometry();
    update();
}

void ReadingRow::applyContent()
{
    // The order spoken is label, detail, value: "Memory", "of 16 GB" and "9 GB" give "Memory, of
    // 16 GB, 9 GB".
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

// The width at which all texts stand whole on one line. With a label of 60, a detail of 30, a
// value of 40 and both gaps at 8, it is 60 + 8 + 8 + 40 = 116, plus 30 + 8 for the detail = 154.
QSize ReadingRow::sizeHint() const
{
    const QFontMetricsF label(m_style.labelFont);
    const QFontMetricsF detail(m_style.detailFont);
    const QFontMetricsF value(m_style.valueFont);
    qreal width = label.horizontalAdvance(m_content.label) + m_style.minimumGap + m_style.spacing
                  + value.horizontalAdvance(m_content.value);
    if (m_content.detail)
        width += detail.horizontalAdvance(*m_content.detail) + m_style.spacing;
    // The texts share a baseline, so the largest ascent and the largest descent are taken
    // separately: fonts of 12 + 3 and 10 + 5 need 12 + 5 = 17, though each alone needs 15.
    const qreal ascent = std::max({label.ascent(), detail.ascent(), value.ascent()});
    const qreal descent = std::max({label.descent(), detail.descent(), value.descent()});
    return {int(std::ceil(width)), int(std::ceil(ascent + descent))};
}

QSize ReadingRow::minimumSizeHint() const
{
    // Three lines at the narrowest: each text needs its own width.
    const qreal widest =
        std::max({QFontMetricsF(m_style.labelFont).horizontalAdvance(m_content.label),
                  QFontMetricsF(m_style.detailFont).horizontalAdvance(m_content.detail.value_or(QString())),
                  QFontMetricsF(m_style.valueFont).horizontalAdvance(m_content.value)});
    // The height is that of a single line; heightForWidth() supplies the larger one once the texts
    // wrap.
    return {int(std::ceil(widest)), sizeHint().height()};
}

qreal ReadingRow::lineHeight() const
{
    return sizeHint().height();
}

qreal ReadingRow::lineGap() const
{
    // spacing is an int, so the divisor is a real number to keep the half of an odd spacing.
    return m_style.spacing / 2.0;
}

int ReadingRow::lineCount(qreal width) const
{
    if (width >= sizeHint().width())
        return 1;
    // What the second line must hold if detail and value share it. In the example of sizeHint()
    // that is 40 + 30 + 8 = 78, so a width of 100 gives two lines and a width of 70 gives three.
    const qreal second =
        QFontMetricsF(m_style.valueFont).horizontalAdvance(m_content.value)
        + (m_content.detail ? QFontMetricsF(m_style.detailFont).horizontalAdvance(*m_content.detail) + m_style.spacing
                            : 0);
    return second <= width ? 2 : 3;
}

int ReadingRow::heightForWidth(int width) const
{
    const int lines = lineCount(width);
    // There is one gap fewer than lines: three lines of 17 with gaps of 4 take 51 + 8 = 59.
    return int(std::ceil(lineHeight() * lines + (lines - 1) * lineGap()));
}

void ReadingRow::paintEvent(QPaintEvent *)
{
    const bool dark = Appearance::shared().isDark();
    const QFontMetricsF labelMetrics(m_style.labelFont);
    const QFontMetricsF detailMetrics(m_style.detailFont);
    const QFontMetricsF valueMetrics(m_style.valueFont);
    // The same largest ascent as in sizeHint(), which puts the tallest text's top at the widget's
    // upper edge.
    const qreal baseline = std::max({labelMetrics.ascent(), detailMetrics.ascent(), valueMetrics.ascent()});
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const int lines = lineCount(width());
    if (lines > 1) {
        const qreal step = lineHeight() + lineGap();
        painter.setFont(m_style.labelFont);
        painter.setPen(m_style.labelColor.resolved(dark));
        // When wrapped, only the label is elided; detail and value are drawn at their natural
        // width from the right edge.
        painter.drawText(QPointF(0, baseline), labelMetrics.elidedText(m_content.label, Qt::ElideRight, width()));
        qreal line = baseline + step;
        qreal right = width();
        const qreal valueWidth = valueMetrics.horizontalAdvance(m_content.value);
        painter.setFont(m_style.valueFont);
        painter.setPen(valueColor().resolved(dark));
        // With three lines the detail has the second line and the value drops to the third.
        painter.drawText(QPointF(right - valueWidth, lines == 3 ? line + step : line), m_content.value);
        if (m_content.detail) {
            // On a shared line the detail ends left of the value; on its own line it keeps the
            // full right edge.
            if (lines == 2)
                right -= valueWidth + m_style.spacing;
            painter.setFont(m_style.detailFont);
            painter.setPen(m_style.detailColor.resolved(dark));
            painter.drawText(QPointF(right - detailMetrics.horizontalAdvance(*m_content.detail), line),
                             *m_content.detail);
        }
        return;
    }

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
        // The label is promised its natural width, but at most half of what the value left. In the
        // example of sizeHint(), right is 154 - 48 = 106, the label's promise is 53 and the detail
        // may use 106 - 53 - 8 = 45, more than its 30.
        const qreal room = std::max(0.0, right - std::min(labelNatural, right / 2) - m_style.minimumGap);
        const QString detail = detailMetrics.elidedText(*m_content.detail, Qt::ElideRight, room);
        const qreal detailWidth = detailMetrics.horizontalAdvance(detail);
        painter.setFont(m_style.detailFont);
        painter.setPen(m_style.detailColor.resolved(dark));
        painter.drawText(QPointF(right - detailWidth, baseline), detail);
        right -= detailWidth + m_style.spacing;
    }
    // Continuing the example, right is now 106 - 38 = 68, which leaves 60, the label's full width.
    const qreal labelRoom = std::max(0.0, right - m_style.minimumGap);
    painter.setFont(m_style.labelFont);
    painter.setPen(m_style.labelColor.resolved(dark));
    painter.drawText(QPointF(0, baseline), labelMetrics.elidedText(m_content.label, Qt::ElideRight, labelRoom));
}

} // namespace corbelan

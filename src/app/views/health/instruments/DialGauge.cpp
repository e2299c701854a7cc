/*
 * Paints a round gauge with a number, unit and title in its middle and a wrapped caption below.
 * New content passes through setContent(), which refreshes the object and accessible names, asks
 * for a new layout only when the size can change, and repaints. sizeHint() and paintEvent() both
 * build on dialSize(), captionWidth() and captionLines(), so the space asked for and the space
 * drawn in must be changed together. The style is held by reference and has to outlive the widget.
 */
#include "views/health/instruments/DialGauge.h"

#include "design/Appearance.h"
#include "design/DesignAccessibility.h"
#include "views/health/instruments/Instrument.h"
#include "views/health/instruments/InstrumentGeometry.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace corbelan {

namespace {

const QString kNoReading = QStringLiteral("—");

} // namespace

DialGauge::DialGauge(const Content &content, QWidget *parent, const DialGaugeStyle &style)
    : QWidget(parent)
    , m_style(style)
    , m_content(content)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    markSummarised(this, QAccessible::Indicator);
    connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { update(); });
    applyContent();
}

void DialGauge::setContent(const Content &content)
{
    if (content == m_content)
        return;
    // Dial size and caption are the only parts of the content that sizeHint() reads, so a new
    // number or tone repaints without a new layout.
    const bool resized = content.size != m_content.size || content.caption != m_content.caption;
    m_content = content;
    applyContent();
    if (resized)
        updateGeometry();
    update();
}

void DialGauge::applyContent()
{
    setObjectName(m_content.identifier);
    setAccessibleName(m_content.title + QStringLiteral(", ") + m_content.accessibilityValue);
}

qreal DialGauge::dialSize() const
{
    return m_content.size.value_or(m_style.defaultSize);
}

QString DialGauge::displayedValue() const
{
    // Both must be missing for the dash: a value without a fraction is still shown, and a fraction
    // with an empty value draws no number.
    return !m_content.fraction && m_content.value.isEmpty() ? kNoReading : m_content.value;
}

DynamicColor DialGauge::captionColor() const
{
    if (m_content.tone == Tone::Neutral || m_content.tone == Tone::Info)
        return m_style.secondaryText;
    return Theme::Color::tone(m_content.tone);
}

qreal DialGauge::captionWidth() const
{
    return dialSize() + m_style.captionExtraWidth;
}

QStringList DialGauge::captionLines() const
{
    QStringList lines;
    if (m_content.caption.isEmpty())
        return lines;
    const QFontMetricsF metrics(m_style.captionFont);
    QTextLayout layout(m_content.caption, m_style.captionFont);
    layout.beginLayout();
    // The layout picks the line breaks, but a line has its length only once its width is set, so
    // setLineWidth() comes before the text is read.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(captionWidth());
        // The size is still that of the lines before this one. With a limit of 2, the first pass
        // sees 1 and keeps its line, and the second sees 2 and takes all the remaining text.
        if (lines.size() + 1 == m_style.captionLines) {
            // The last line takes the rest of the text, cut to the width.
            lines << metrics.elidedText(m_content.caption.mid(line.textStart()).simplified(), Qt::ElideRight,
                                        captionWidth());
            break;
        }
        lines << m_content.caption.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

QSize DialGauge::sizeHint() const
{
    const qreal lineHeight = QFontMetricsF(m_style.captionFont).lineSpacing();
    const qsizetype lines = captionLines().size();
    // The arcs' strokes are centred on the dial's circle, so half a line reaches past its frame.
    const qreal overhang = m_style.lineWidth;
    // Half a line width at the top and half at the bottom make one whole: a dial of 100 with a
    // line of 8 needs 108 before any caption. Without caption lines the spacing falls away too.
    const qreal height = dialSize() + overhang + (lines > 0 ? m_style.captionSpacing + lineHeight * qreal(lines) : 0);
    return {int(std::ceil(std::max(dialSize() + overhang, captionWidth()))), int(std::ceil(height))};
}

QSize DialGauge::minimumSizeHint() const
{
    return sizeHint();
}

void DialGauge::paintEvent(QPaintEvent *)
{
    const bool dark = Appearance::shared().isDark();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal size = dialSize();
    const qreal overhang = m_style.lineWidth / 2;
    // The dial starts half a line width down so that the top of its stroke is not clipped. The
    // caption below starts after another half, which adds up to the height in sizeHint().
    const QRectF frame((width() - size) / 2, overhang, size, size);
    paintDial(painter, frame, dark);
    paintCentre(painter, frame, dark);

    painter.setFont(m_style.captionFont);
    painter.setPen(captionColor().resolved(dark));
    const qreal lineHeight = QFontMetricsF(m_style.captionFont).lineSpacing();
    qreal top = frame.bottom() + overhang + m_style.captionSpacing;
    const qreal left = (width() - captionWidth()) / 2;
    for (const QString &line : captionLines()) {
        painter.drawText(QRectF(left, top, captionWidth(), lineHeight), Qt::AlignHCenter | Qt::AlignTop, line);
        top += lineHeight;
    }
}

// Strokes the track, the ticks and then the value arc, which has to come last to lie over the
// track. Both arcs share one pen, so they match in width and round ends and differ only in colour.
void DialGauge::paintDial(QPainter &painter, const QRectF &frame, bool dark) const
{
    QPen pen(m_style.track.resolved(dark), m_style.lineWidth, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.drawPath(InstrumentGeometry::gaugeArc(frame, 1));

    const qreal inset = m_style.tickInset;
    painter.setPen(QPen(m_style.secondaryText.withAlpha(m_style.tickOpacity).resolved(dark), m_style.tickWidth,
                        Qt::SolidLine, Qt::FlatCap));
    // Shrinking the frame by the inset on all sides takes the same amount off the ticks' radius,
    // which moves them inwards from the arc.
    painter.drawPath(InstrumentGeometry::gaugeTicks(frame.adjusted(inset, inset, -inset, -inset), m_style));

    pen.setColor(Instrument::stroke(m_content.tone).resolved(dark));
    painter.setPen(pen);
    // No reading counts as 0, for which the path is empty, so the bare track remains without a dot
    // from the round cap.
    painter.drawPath(InstrumentGeometry::gaugeArc(frame, m_content.fraction.value_or(0)));
}

void DialGauge::paintCentre(QPainter &painter, const QRectF &frame, bool dark) const
{
    const qreal available = frame.width() - 2 * m_style.textInset;
    const QString number = displayedValue();
    const QFontMetricsF valueMetrics(m_style.valueFont);
    const QFontMetricsF unitMetrics(m_style.unitFont);
    const qreal unitGap = m_content.unit.isEmpty() ? 0 : m_style.unitSpacing;
    const qreal natural =
        valueMetrics.horizontalAdvance(number) + unitGap + unitMetrics.horizontalAdvance(m_content.unit);
    // Number and unit shrink by one common factor, and only when they are too wide: 100 wide with
    // 80 available gives 0.8, unless minimumScale is larger. The gap between them is not scaled.
    const qreal scale = natural > available ? std::max(m_style.minimumScale, available / natural) : 1.0;

    QFont valueFont = m_style.valueFont;
    // Rounded down so that the text does not grow past the computed scale: 30 at 0.85 gives 25.
    // The style's fonts must be set in pixels, because pixelSize() is -1 for a font set in points
    // and the result would then be 1.
    valueFont.setPixelSize(std::max(1, int(std::floor(m_style.valueFont.pixelSize() * scale))));
    QFont unitFont = m_style.unitFont;
    unitFont.setPixelSize(std::max(1, int(std::floor(m_style.unitFont.pixelSize() * scale))));
    const QFontMetricsF scaledValue(valueFont);
    const QFontMetricsF scaledUnit(unitFont);
    const QFontMetricsF titleMetrics(m_style.titleFont);

    const qreal valueWidth = scaledValue.horizontalAdvance(number);
    const qreal unitWidth = scaledUnit.horizontalAdvance(m_content.unit);
    // Capping the row at the available width keeps its left end at the text inset or further in.
    const qreal rowWidth = std::min(available, valueWidth + unitGap + unitWidth);
    const qreal blockHeight = scaledValue.height() + m_style.titleSpacing + titleMetrics.height();
    // The number row and the title are centred in the dial as one block, so the number itself sits
    // above the middle.
    const qreal top = frame.center().y() - blockHeight / 2;
    const qreal baseline = top + scaledValue.ascent();
    qreal x = frame.center().x() - rowWidth / 2;

    // What still does not fit at the smallest scale is cut: the number first keeps its room.
    const QString shownNumber = scaledValue.elidedText(number, Qt::ElideRight, available);
    const qreal shownNumberWidth = scaledValue.horizontalAdvance(shownNumber);
    painter.setFont(valueFont);
    painter.setPen(m_style.text.resolved(dark));
    painter.drawText(QPointF(x, baseline), shownNumber);
    x += shownNumberWidth + unitGap;
    // The unit gets what the number left of the row. With 80 available, a number of 50 and a gap
    // of 2, it has 28 and is cut if wider; a number filling all 80 leaves -2, and the unit is
    // dropped.
    const qreal unitRoom = frame.center().x() + rowWidth / 2 - x;
    if (!m_content.unit.isEmpty() && unitRoom > 0) {
        painter.setFont(unitFont);
        painter.setPen(m_style.secondaryText.resolved(dark));
        painter.drawText(QPointF(x, baseline), scaledUnit.elidedText(m_content.unit, Qt::ElideRight, unitRoom));
    }

    const QString title = m_content.title.toUpper();
    painter.setFont(m_style.titleFont);
    painter.setPen(m_style.secondaryText.resolved(dark));
    const QRectF titleRect(frame.left() + m_style.textInset, top + scaledValue.height() + m_style.titleSpacing,
                           available, titleMetrics.height());
    // The title does not shrink like the number. It is measured and cut after upper-casing, as
    // capitals are usually wider.
    painter.drawText(titleRect, Qt::AlignHCenter | Qt::AlignTop,
                     titleMetrics.elidedText(title, Qt::ElideRight, available));
}

} // namespace corbelan

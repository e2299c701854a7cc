#include "design/SegmentedControl.h"

#include "design/Appearance.h"
#include "design/DesignAccessibility.h"
#include "design/InteractiveControl.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace corbelan {

namespace {

// One segment: draws its title (and its hover tint); the frame and the selection belong to the
// control around it.
class Segment final : public InteractiveControl
{
public:
    Segment(const QString &title, const SegmentedControlStyle &style, QWidget *parent)
        : InteractiveControl(parent)
        , m_style(style)
        , m_title(title)
    {
        setAccessibleName(title);
        setFont(m_style.font);
        setFocusPolicy(Qt::StrongFocus);
        setSelectionRole(SelectionRole::Selectable);
    }

    QSize sizeHint() const override { return {titleWidth() + m_style.segmentPadding, m_style.height}; }
    [[nodiscard]] int titleWidth() const { return int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_title))); }
    QSize minimumSizeHint() const override { return {m_style.segmentPadding, m_style.height}; }

    QAccessible::Role accessibleRole() const override { return QAccessible::PageTab; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isHovered() && !isSelected() && isEnabled()) {
            QPainterPath hover;
            hover.addRoundedRect(inner(rect()), innerRadius(), innerRadius());
            painter.fillPath(hover, resolve(m_style.hoverFill));
        }
        painter.setPen(resolve(isSelected() ? m_style.selectedTitle : m_style.title));
        painter.setFont(font());
        // A window too narrow for every title shortens them rather than letting them touch the
        // separators or overlap.
        const int padding = m_style.minimumSegmentPadding / 2;
        const QRect titleRect = rect().adjusted(padding, 0, -padding, 0);
        painter.drawText(titleRect, Qt::AlignCenter | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(m_title, Qt::ElideRight, titleRect.width()));
        QPainterPath ring;
        ring.addRoundedRect(QRectF(rect()), m_style.radius, m_style.radius);
        paintFocusRing(painter, ring, m_style.focusRing);
    }

private:
    [[nodiscard]] QRectF inner(const QRect &area) const
    {
        const qreal inset = m_style.selectionInset;
        return QRectF(area).adjusted(inset, inset, -inset, -inset);
    }
    [[nodiscard]] qreal innerRadius() const { return m_style.radius - m_style.selectionInset / 2; }

    const SegmentedControlStyle &m_style;
    QString m_title;
};

} // namespace

SegmentedControl::SegmentedControl(const QString &label, const QString &identifier, QWidget *parent,
                                   const SegmentedControlStyle &style)
    : QWidget(parent)
    , m_style(style)
{
    setObjectName(identifier);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { update(); });
}

void SegmentedControl::addSegment(const QString &title, const QString &identifier)
{
    auto *segment = new Segment(title, m_style, this);
    segment->setObjectName(identifier);
    const int index = int(m_segments.size());
    segment->setAction([this, index] {
        setSelectedIndex(index);
        emit segmentChosen(index);
    });
    m_segments.append(segment);
    segment->show();
    placeSegments();
    updateGeometry();
}

QList<int> SegmentedControl::segmentWidths(const QList<int> &titleWidths, int available, int minimumPadding)
{
    const int count = int(titleWidths.size());
    if (count == 0)
        return {};
    int titles = 0;
    for (const int width : titleWidths)
        titles += width;
    QList<int> widths;
    int shared = 0;
    if (available >= titles + count * minimumPadding) {
        // Every title whole; the padding (and any room beyond it) shared out evenly.
        shared = available - titles;
        for (const int width : titleWidths)
            widths << width;
    } else {
        // Too little room: every segment keeps the minimum padding, and the titles are capped at
        // the width that leaves them exactly the room there is, so only the longest shorten.
        const int room = std::max(0, available - count * minimumPadding);
        QList<int> sorted = titleWidths;
        std::sort(sorted.begin(), sorted.end());
        int below = 0;
        int cap = 0;
        for (int index = 0; index < count; ++index) {
            const int left = count - index;
            if (below + left * sorted.at(index) >= room) {
                cap = (room - below) / left;
                break;
            }
            below += sorted.at(index);
        }
        for (const int width : titleWidths)
            widths << std::min(width, cap);
        shared = available;
        for (const int width : std::as_const(widths))
            shared -= width;
    }
    for (int index = 0; index < count; ++index)
        widths[index] += shared / count + (index < shared % count ? 1 : 0);
    return widths;
}

void SegmentedControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeSegments();
}

void SegmentedControl::placeSegments()
{
    QList<int> titles;
    for (const InteractiveControl *segment : std::as_const(m_segments))
        titles << static_cast<const Segment *>(segment)->titleWidth();
    const QList<int> widths = segmentWidths(titles, width(), m_style.minimumSegmentPadding);
    int x = 0;
    for (int index = 0; index < widths.size(); ++index) {
        m_segments.at(index)->setGeometry(x, 0, widths.at(index), height());
        x += widths.at(index);
    }
}

void SegmentedControl::setSelectedIndex(int index)
{
    m_selected = index >= 0 && index < count() ? index : -1;
    for (int i = 0; i < count(); ++i)
        m_segments.at(i)->setSelected(i == m_selected);
    update();
}

QSize SegmentedControl::sizeHint() const
{
    int width = 0;
    for (const InteractiveControl *segment : m_segments)
        width += segment->sizeHint().width();
    return {width, m_style.height};
}

QSize SegmentedControl::minimumSizeHint() const
{
    return {int(m_segments.size()) * m_style.segmentPadding, m_style.height};
}

void SegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : m_style.disabledOpacity);
    const QRectF frame = QRectF(rect()).adjusted(m_style.inset, m_style.inset, -m_style.inset, -m_style.inset);
    QPainterPath outline;
    outline.addRoundedRect(frame, m_style.radius, m_style.radius);
    painter.fillPath(outline, resolve(m_style.fill));
    painter.setPen(QPen(Appearance::shared().resolve(m_style.border), 1));
    painter.drawPath(outline);
    if (InteractiveControl *selected = segment(m_selected)) {
        QPainterPath fill;
        const qreal inset = m_style.selectionInset;
        fill.addRoundedRect(QRectF(selected->geometry()).adjusted(inset, inset, -inset, -inset),
                            m_style.radius - inset / 2, m_style.radius - inset / 2);
        painter.fillPath(fill, resolve(m_style.selectedFill));
    }
    // Hairlines between unselected neighbours.
    for (int i = 1; i < count(); ++i) {
        if (i == m_selected || i - 1 == m_selected)
            continue;
        const qreal x = m_segments.at(i)->geometry().left() + 0.5;
        painter.drawLine(QPointF(x, frame.top() + m_style.separatorInset),
                         QPointF(x, frame.bottom() - m_style.separatorInset));
    }
}

QColor SegmentedControl::resolve(const DynamicColor &color) const
{
    return Appearance::shared().resolve(color);
}

} // namespace corbelan

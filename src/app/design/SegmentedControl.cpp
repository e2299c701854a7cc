#include "design/SegmentedControl.h"

#include "design/Appearance.h"
#include "design/DesignAccessibility.h"
#include "design/InteractiveControl.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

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

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return {int(std::ceil(metrics.horizontalAdvance(m_title))) + m_style.segmentPadding, m_style.height};
    }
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
        // A window too narrow for every title shortens them rather than letting them overlap.
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(m_title, Qt::ElideRight, width()));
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
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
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
    static_cast<QHBoxLayout *>(layout())->addWidget(segment);
    updateGeometry();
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

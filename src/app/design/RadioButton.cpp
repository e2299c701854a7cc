#include "design/RadioButton.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace corbelan {

RadioButton::RadioButton(const QString &title, bool selected, const QString &identifier, QWidget *parent,
                         const RadioStyle &style)
    : InteractiveControl(parent)
    , m_style(style)
    , m_title(title)
{
    setObjectName(identifier);
    setAccessibleName(m_title);
    setFont(m_style.font);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setSelectionRole(SelectionRole::Checkable);
    setSelected(selected);
    setAction([this] {
        setSelected(true);
        emit chosen();
    });
}

QSize RadioButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const int ring = int(std::ceil(m_style.focusRing.width));
    const int width = m_style.circleSize + m_style.spacing + int(std::ceil(metrics.horizontalAdvance(m_title)));
    const int height = std::max(m_style.circleSize, int(std::ceil(metrics.height())));
    return {width + 2 * ring, height + 2 * ring};
}

QRectF RadioButton::circleRect() const
{
    const qreal ring = std::ceil(m_style.focusRing.width);
    return {ring, (height() - m_style.circleSize) / 2.0, qreal(m_style.circleSize), qreal(m_style.circleSize)};
}

void RadioButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : m_style.disabledOpacity);
    const QRectF circle = circleRect().adjusted(0.5, 0.5, -0.5, -0.5);
    if (isSelected()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(resolve(m_style.selectedFill));
        painter.drawEllipse(circle);
        const qreal dot = circle.width() * m_style.dotRatio;
        painter.setBrush(resolve(m_style.dot));
        painter.drawEllipse(QRectF(circle.center().x() - dot / 2, circle.center().y() - dot / 2, dot, dot));
    } else {
        painter.setPen(QPen(resolve(m_style.circleBorder), 1));
        painter.setBrush(resolve(m_style.circleFill));
        painter.drawEllipse(circle);
    }
    painter.setPen(resolve(m_style.textColor));
    painter.setFont(font());
    const QRectF box = circleRect();
    painter.drawText(QRectF(box.right() + m_style.spacing, 0, width() - box.right() - m_style.spacing, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_title);
    QPainterPath ring;
    const qreal grow = m_style.focusRing.width / 2;
    ring.addEllipse(box.adjusted(-grow, -grow, grow, grow));
    paintFocusRing(painter, ring, m_style.focusRing);
}

} // namespace corbelan

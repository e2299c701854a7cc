#include "design/RadioButton.h"

#include <QPainter>
#include <QPainterPath>

namespace corbelan {

RadioButton::RadioButton(const QString &title, bool selected, const QString &identifier, QWidget *parent,
                         const RadioStyle &style)
    : MarkedChoice(title, selected, identifier, SelectionRole::Checkable, style.choice, parent)
    , m_style(style)
{
    setAction([this] {
        setSelected(true);
        emit chosen();
    });
}

void RadioButton::paintMark(QPainter &painter, const QRectF &mark) const
{
    if (isSelected()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(resolve(m_style.selectedFill));
        painter.drawEllipse(mark);
        const qreal dot = mark.width() * m_style.dotRatio;
        painter.setBrush(resolve(m_style.dot));
        painter.drawEllipse(QRectF(mark.center().x() - dot / 2, mark.center().y() - dot / 2, dot, dot));
    } else {
        painter.setPen(QPen(resolve(m_style.circleBorder), 1));
        painter.setBrush(resolve(m_style.circleFill));
        painter.drawEllipse(mark);
    }
}

QPainterPath RadioButton::focusOutline(const QRectF &mark, qreal grow) const
{
    QPainterPath ring;
    ring.addEllipse(mark.adjusted(-grow, -grow, grow, grow));
    return ring;
}

} // namespace corbelan

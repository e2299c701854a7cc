#include "design/NativeCheckbox.h"

#include <QPainter>
#include <QPainterPath>

namespace corbelan {

NativeCheckbox::NativeCheckbox(const QString &title, bool checked, const QString &identifier, QWidget *parent,
                               const CheckboxStyle &style)
    : MarkedChoice(title, checked, identifier, SelectionRole::Checkable, style.choice, parent)
    , m_style(style)
{
    // A checkbox flips its own value; its owner hears the new one.
    setAction([this] {
        setChecked(!isChecked());
        emit toggled(isChecked());
    });
}

void NativeCheckbox::paintMark(QPainter &painter, const QRectF &mark) const
{
    QPainterPath path;
    path.addRoundedRect(mark, m_style.boxRadius, m_style.boxRadius);
    if (!isSelected()) {
        painter.fillPath(path, resolve(m_style.boxFill));
        painter.setPen(QPen(resolve(m_style.boxBorder), 1));
        painter.drawPath(path);
        return;
    }
    painter.fillPath(path, resolve(m_style.checkedFill));
    QPen pen(resolve(m_style.checkMark), m_style.checkStroke);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    const qreal s = mark.width();
    QPainterPath check;
    check.moveTo(mark.left() + 0.24 * s, mark.top() + 0.52 * s);
    check.lineTo(mark.left() + 0.42 * s, mark.top() + 0.70 * s);
    check.lineTo(mark.left() + 0.76 * s, mark.top() + 0.30 * s);
    painter.drawPath(check);
}

QPainterPath NativeCheckbox::focusOutline(const QRectF &mark, qreal grow) const
{
    QPainterPath ring;
    ring.addRoundedRect(mark.adjusted(-grow, -grow, grow, grow), m_style.boxRadius + grow, m_style.boxRadius + grow);
    return ring;
}

} // namespace corbelan

#include "design/NativeCheckbox.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace corbelan {

NativeCheckbox::NativeCheckbox(const QString &title, bool checked, const QString &identifier, QWidget *parent,
                               const CheckboxStyle &style)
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
    setSelected(checked);
    setAction([this] {
        setSelected(!isSelected());
        emit toggled(isSelected());
    });
}

void NativeCheckbox::setTitle(const QString &title)
{
    m_title = title;
    setAccessibleName(m_title);
    updateGeometry();
    update();
}

QSize NativeCheckbox::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const int width = m_style.boxSize + m_style.spacing + int(std::ceil(metrics.horizontalAdvance(m_title)));
    const int height = std::max(m_style.boxSize, int(std::ceil(metrics.height())));
    // Room for the focus ring around the box.
    const int ring = int(std::ceil(m_style.focusRing.width));
    return {width + 2 * ring, height + 2 * ring};
}

QSize NativeCheckbox::minimumSizeHint() const
{
    return sizeHint();
}

QRectF NativeCheckbox::boxRect() const
{
    const qreal ring = std::ceil(m_style.focusRing.width);
    const qreal top = (height() - m_style.boxSize) / 2.0;
    return {ring, top, qreal(m_style.boxSize), qreal(m_style.boxSize)};
}

void NativeCheckbox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : m_style.disabledOpacity);
    paintBox(painter);
    paintLabel(painter);
    QPainterPath ring;
    const qreal grow = m_style.focusRing.width / 2;
    ring.addRoundedRect(boxRect().adjusted(-grow, -grow, grow, grow), m_style.boxRadius + grow,
                        m_style.boxRadius + grow);
    paintFocusRing(painter, ring, m_style.focusRing);
}

void NativeCheckbox::paintBox(QPainter &painter) const
{
    const QRectF box = boxRect().adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, m_style.boxRadius, m_style.boxRadius);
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
    const qreal s = box.width();
    QPainterPath check;
    check.moveTo(box.left() + 0.24 * s, box.top() + 0.52 * s);
    check.lineTo(box.left() + 0.42 * s, box.top() + 0.70 * s);
    check.lineTo(box.left() + 0.76 * s, box.top() + 0.30 * s);
    painter.drawPath(check);
}

void NativeCheckbox::paintLabel(QPainter &painter) const
{
    painter.setPen(resolve(m_style.textColor));
    painter.setFont(font());
    const QRectF box = boxRect();
    const QRectF textRect(box.right() + m_style.spacing, 0, width() - box.right() - m_style.spacing, height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_title);
}

} // namespace corbelan

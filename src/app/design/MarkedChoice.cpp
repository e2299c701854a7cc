#include "design/MarkedChoice.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace corbelan {

MarkedChoice::MarkedChoice(const QString &title, bool selected, const QString &identifier, SelectionRole role,
                           const MarkedChoiceStyle &style, QWidget *parent)
    : InteractiveControl(parent)
    , m_style(style)
    , m_title(title)
{
    setObjectName(identifier);
    setAccessibleName(m_title);
    setFont(m_style.font);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setSelectionRole(role);
    setSelected(selected);
}

void MarkedChoice::setTitle(const QString &title)
{
    m_title = title;
    setAccessibleName(m_title);
    updateGeometry();
    update();
}

QSize MarkedChoice::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const int width = m_style.markSize + m_style.spacing + int(std::ceil(metrics.horizontalAdvance(m_title)));
    const int height = std::max(m_style.markSize, int(std::ceil(metrics.height())));
    // Room for the focus ring around the mark.
    const int ring = int(std::ceil(m_style.focusRing.width));
    return {width + 2 * ring, height + 2 * ring};
}

QRectF MarkedChoice::markRect() const
{
    const qreal ring = std::ceil(m_style.focusRing.width);
    return {ring, (height() - m_style.markSize) / 2.0, qreal(m_style.markSize), qreal(m_style.markSize)};
}

void MarkedChoice::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : m_style.disabledOpacity);
    const QRectF mark = markRect();
    paintMark(painter, mark.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setPen(resolve(m_style.textColor));
    painter.setFont(font());
    const qreal textLeft = mark.right() + m_style.spacing;
    painter.drawText(QRectF(textLeft, 0, width() - textLeft, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_title);
    paintFocusRing(painter, focusOutline(mark, m_style.focusRing.width / 2), m_style.focusRing);
}

} // namespace corbelan

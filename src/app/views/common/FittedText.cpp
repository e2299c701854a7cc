#include "FittedText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace corbelan {

void drawFittedText(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, const QColor &color,
                    qreal minimumScale, Qt::Alignment horizontal)
{
    if (rect.width() <= 0 || text.isEmpty())
        return;
    const QFontMetricsF metrics(font);
    const qreal natural = metrics.horizontalAdvance(text);
    const qreal scale = natural <= rect.width() ? 1.0 : std::max(minimumScale, rect.width() / natural);
    const qreal room = rect.width() / scale;
    const QString shown = natural <= room ? text : metrics.elidedText(text, Qt::ElideRight, room);
    const qreal width = std::min(metrics.horizontalAdvance(shown), room);

    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    const qreal x = horizontal & Qt::AlignRight ? rect.right() - width * scale : rect.left();
    const qreal y = rect.top() + (rect.height() - metrics.height() * scale) / 2;
    painter.translate(x, y);
    painter.scale(scale, scale);
    painter.drawText(QPointF(0, metrics.ascent()), shown);
    painter.restore();
}

int lineHeight(const QFont &font)
{
    return static_cast<int>(std::ceil(QFontMetricsF(font).height()));
}

} // namespace corbelan

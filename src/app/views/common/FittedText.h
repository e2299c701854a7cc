#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace corbelan {

// Draws one line of text into `rect`: at its size when it fits, else shrunk as far as
// `minimumScale` and, if still too wide, cut short with an ellipsis. The line sits at the left
// (or right) of the rectangle, centred vertically.
void drawFittedText(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, const QColor &color,
                    qreal minimumScale, Qt::Alignment horizontal = Qt::AlignLeft);

// The height of one line in `font`.
[[nodiscard]] int lineHeight(const QFont &font);

} // namespace corbelan

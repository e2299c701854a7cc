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
    // Never wider than its one line; narrower when the layout must, with the title wrapped.
    QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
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

QSize MarkedChoice::minimumSizeHint() const
{
    const QFontMetricsF metrics(font());
    qreal widest = 0;
    for (const QString &word : m_title.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    const int ring = int(std::ceil(m_style.focusRing.width));
    return {int(std::ceil(textLeft() + widest)) + ring, sizeHint().height()};
}

int MarkedChoice::heightForWidth(int width) const
{
    const int ring = int(std::ceil(m_style.focusRing.width));
    const qreal room = std::max(1.0, width - textLeft() - ring);
    const QRectF text =
        QFontMetricsF(font()).boundingRect(QRectF(0, 0, room, 100000), Qt::AlignLeft | Qt::TextWordWrap, m_title);
    const qreal lines = std::max(rowHeight(), text.height() + (rowHeight() - QFontMetricsF(font()).height()));
    return int(std::ceil(lines)) + 2 * ring;
}

qreal MarkedChoice::rowHeight() const
{
    return std::max(qreal(m_style.markSize), std::ceil(QFontMetricsF(font()).height()));
}

qreal MarkedChoice::textLeft() const
{
    return std::ceil(m_style.focusRing.width) + m_style.markSize + m_style.spacing;
}

QRectF MarkedChoice::markRect() const
{
    const qreal ring = std::ceil(m_style.focusRing.width);
    return {ring, ring + (rowHeight() - m_style.markSize) / 2.0, qreal(m_style.markSize), qreal(m_style.markSize)};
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
    const qreal ring = std::ceil(m_style.focusRing.width);
    const qreal top = ring + (rowHeight() - QFontMetricsF(font()).height()) / 2;
    painter.drawText(QRectF(textLeft(), top, width() - textLeft(), height() - top),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_title);
    paintFocusRing(painter, focusOutline(mark, m_style.focusRing.width / 2), m_style.focusRing);
}

} // namespace corbelan

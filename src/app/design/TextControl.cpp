#include "design/TextControl.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <limits>

namespace corbelan {

namespace {

constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

} // namespace

TextControl::TextControl(const QString &text, const QFont &font, const QMargins &padding, QWidget *parent)
    : InteractiveControl(parent)
    , m_text(text)
    , m_padding(padding)
{
    setFont(font);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TextControl::setDisplayedText(const QString &text)
{
    m_text = text;
    updateGeometry();
    update();
}

QSize TextControl::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const int width = int(std::ceil(metrics.horizontalAdvance(m_text))) + m_padding.left() + m_padding.right();
    return {width, heightForWidth(width)};
}

QSize TextControl::minimumSizeHint() const
{
    // The longest word still has to fit; below that the text would be cut.
    const QFontMetricsF metrics(font());
    qreal widest = 0;
    for (const QString &word : m_text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    const int width = int(std::ceil(widest)) + m_padding.left() + m_padding.right();
    return {width, heightForWidth(width)};
}

int TextControl::heightForWidth(int width) const
{
    const QFontMetricsF metrics(font());
    const qreal available = std::max(1, width - m_padding.left() - m_padding.right());
    const QRectF bounds =
        metrics.boundingRect(QRectF(0, 0, available, std::numeric_limits<int>::max() / 2.0), kTextFlags, m_text);
    return int(std::ceil(std::max(bounds.height(), metrics.height()))) + m_padding.top() + m_padding.bottom();
}

QRectF TextControl::textRect() const
{
    return QRectF(rect().marginsRemoved(m_padding));
}

void TextControl::paintText(QPainter &painter) const
{
    painter.setPen(textColor());
    painter.setFont(font());
    painter.drawText(textRect(), kTextFlags, m_text);
}

} // namespace corbelan

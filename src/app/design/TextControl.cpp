#include "design/TextControl.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <limits>

namespace corbelan {

namespace {

constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

} // namespace

TextControl::TextControl(const QString &text, const QFont &font, const QMargins &padding,
                         const FocusRingStyle &focusRing, qreal focusRadius, QWidget *parent)
    : InteractiveControl(parent)
    , m_text(text)
    , m_padding(padding)
    , m_focusRing(focusRing)
    , m_focusRadius(focusRadius)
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

void TextControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(textColor());
    painter.setFont(font());
    painter.drawText(textRect(), kTextFlags, m_text);
    const qreal inset = m_focusRing.width / 2;
    QPainterPath ring;
    ring.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_focusRadius, m_focusRadius);
    paintFocusRing(painter, ring, m_focusRing);
}

} // namespace corbelan

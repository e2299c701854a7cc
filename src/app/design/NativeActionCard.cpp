#include "design/NativeActionCard.h"

#include "design/SymbolIcon.h"
#include "design/ThemedLabel.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace corbelan {

NativeActionCard::NativeActionCard(const QString &title, const QString &detail, const QString &symbol,
                                   const QString &identifier, std::function<void()> action, QWidget *parent,
                                   const ActionCardStyle &style)
    : InteractiveControl(parent)
    , m_style(style)
    , m_symbol(new SymbolIcon(symbol, this, style.symbol))
    , m_title(new ThemedLabel(title, style.titleFont, style.titleColor, ThemedLabel::Wrap::On, this))
    , m_detail(new ThemedLabel(detail, style.detailFont, style.detailColor, ThemedLabel::Wrap::On, this))
{
    setObjectName(identifier);
    setAccessibleName(title);
    setAccessibleDescription(detail);
    setCursor(Qt::PointingHandCursor);
    setAction(std::move(action));
    setFixedSize(style.size);

    // The content only draws; the card takes every click.
    for (QWidget *part :
         {static_cast<QWidget *>(m_symbol), static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_detail)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_detail->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_symbol->setFixedHeight(style.symbolFrameHeight);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(style.labelInsetX, style.labelInsetY, style.labelInsetX, style.labelInsetY);
    layout->setSpacing(style.spacing);
    layout->addStretch(1);
    layout->addWidget(m_symbol, 0, Qt::AlignHCenter);
    layout->addWidget(m_title);
    layout->addWidget(m_detail);
    layout->addStretch(1);
}

QColor NativeActionCard::fillColor() const
{
    QColor fill = resolve(m_style.fill);
    if (isPressed())
        fill.setAlphaF(float(fill.alphaF() * m_style.pressedFillAlpha));
    return fill;
}

QSize NativeActionCard::sizeHint() const
{
    return m_style.size;
}

QSize NativeActionCard::minimumSizeHint() const
{
    return m_style.size;
}

QPainterPath NativeActionCard::shape() const
{
    QPainterPath path;
    const qreal inset = m_style.inset;
    path.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_style.radius, m_style.radius);
    return path;
}

void NativeActionCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = shape();
    painter.fillPath(path, fillColor());
    painter.setPen(QPen(resolve(m_style.stroke), m_style.lineWidth));
    painter.drawPath(path);
    paintFocusRing(painter, path, m_style.focusRing);
}

} // namespace corbelan

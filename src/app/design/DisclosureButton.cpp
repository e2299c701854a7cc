#include "design/DisclosureButton.h"

#include "design/Motion.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace corbelan {

namespace {

constexpr qreal kExpandedTurn = 90;

} // namespace

DisclosureButton::DisclosureButton(const QString &title, bool expanded, const QString &identifier, QWidget *parent,
                                   const DisclosureStyle &style)
    : InteractiveControl(parent)
    , m_style(style)
    , m_title(title)
    , m_expanded(expanded)
    , m_rotation(expanded ? kExpandedTurn : 0)
    , m_turn(new QVariantAnimation(this))
{
    setObjectName(identifier);
    setAccessibleName(m_title);
    setFont(m_style.font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_turn->setStartValue(m_rotation);
    m_turn->setEndValue(m_rotation);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_rotation = value.toReal();
        update();
    });
    applyExpanded();
    setAction([this] {
        m_expanded = !m_expanded;
        applyExpanded();
        emit toggled(m_expanded);
    });
}

DisclosureButton::~DisclosureButton()
{
    m_turn->stop();
}

void DisclosureButton::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    applyExpanded();
}

QString DisclosureButton::accessibleValue() const
{
    return m_expanded ? QStringLiteral("Expanded") : QStringLiteral("Collapsed");
}

QSize DisclosureButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const int width = m_style.chevronSize + m_style.spacing + int(std::ceil(metrics.horizontalAdvance(m_title)));
    const int height = std::max(m_style.chevronSize, int(std::ceil(metrics.height())));
    return {width, height + 2 * m_style.verticalPadding};
}

QSize DisclosureButton::minimumSizeHint() const
{
    return sizeHint();
}

void DisclosureButton::applyExpanded()
{
    setAccessibleDescription(m_expanded ? QStringLiteral("Hides these details")
                                        : QStringLiteral("Shows these details"));
    Motion::animate(*m_turn, m_expanded ? kExpandedTurn : 0.0);
    QAccessibleValueChangeEvent event(this, accessibleValue());
    QAccessible::updateAccessibility(&event);
    update();
}

void DisclosureButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintChevron(painter);
    paintLabel(painter);
    const qreal inset = m_style.focusRing.width / 2;
    QPainterPath ring;
    ring.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_style.focusRadius,
                        m_style.focusRadius);
    paintFocusRing(painter, ring, m_style.focusRing);
}

void DisclosureButton::paintChevron(QPainter &painter) const
{
    const qreal size = m_style.chevronSize;
    const QRectF box(0, (height() - size) / 2.0, size, size);
    // A filled triangle pointing right; the turn about its centre points it down.
    QPainterPath triangle;
    triangle.moveTo(box.left() + 0.2 * size, box.top());
    triangle.lineTo(box.right() - 0.05 * size, box.center().y());
    triangle.lineTo(box.left() + 0.2 * size, box.bottom());
    triangle.closeSubpath();
    painter.save();
    painter.translate(box.center());
    painter.rotate(m_rotation);
    painter.translate(-box.center());
    painter.fillPath(triangle, resolve(m_style.chevronColor));
    painter.restore();
}

void DisclosureButton::paintLabel(QPainter &painter) const
{
    painter.setPen(resolve(m_style.textColor));
    painter.setFont(font());
    const qreal left = m_style.chevronSize + m_style.spacing;
    painter.drawText(QRectF(left, 0, width() - left, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     m_title);
}

} // namespace corbelan

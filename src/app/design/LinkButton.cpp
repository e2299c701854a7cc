#include "design/LinkButton.h"

#include <QPainter>
#include <QPainterPath>

namespace corbelan {

namespace {

QString displayed(const QString &title, bool external)
{
    return external ? title + QStringLiteral(" \u2197") : title;
}

} // namespace

LinkButton::LinkButton(const QString &title, bool external, const std::optional<QString> &identifier,
                       std::function<void()> action, QWidget *parent, const LinkStyle &style)
    : TextControl(displayed(title, external), style.font, QMargins(), parent)
    , m_style(style)
    , m_title(title)
    , m_external(external)
{
    setObjectName(identifier.value_or(title));
    setAccessibleName(title);
    setAccessibleDescription(external ? QStringLiteral("Opens in your web browser. Requires internet.") : QString());
    setCursor(Qt::PointingHandCursor);
    setAction(std::move(action));
}

QColor LinkButton::textColor() const
{
    return resolve(isEnabled() ? m_style.color : m_style.disabledColor);
}

void LinkButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintText(painter);
    const qreal inset = m_style.focusRing.width / 2;
    QPainterPath ring;
    ring.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_style.focusRadius,
                        m_style.focusRadius);
    paintFocusRing(painter, ring, m_style.focusRing);
}

} // namespace corbelan

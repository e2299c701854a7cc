#include "design/LinkButton.h"

namespace corbelan {

namespace {

QString displayed(const QString &title, LinkButton::Kind kind)
{
    return kind == LinkButton::Kind::External ? title + QStringLiteral(" \u2197") : title;
}

} // namespace

LinkButton::LinkButton(const QString &title, Kind kind, const std::optional<QString> &identifier,
                       std::function<void()> action, QWidget *parent, const LinkStyle &style)
    : TextControl(displayed(title, kind), style.font, QMargins(), style.focusRing, style.focusRadius, parent)
    , m_style(style)
    , m_title(title)
    , m_kind(kind)
{
    setObjectName(identifier.value_or(title));
    setAccessibleName(title);
    setAccessibleDescription(isExternal() ? QStringLiteral("Opens in your web browser. Requires internet.")
                                          : QString());
    setCursor(Qt::PointingHandCursor);
    setAction(std::move(action));
}

QColor LinkButton::textColor() const
{
    return resolve(isEnabled() ? m_style.color : m_style.disabledColor);
}

} // namespace corbelan

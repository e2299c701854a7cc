#include "design/QuietButton.h"

namespace corbelan {

QuietButton::QuietButton(const QString &title, const std::optional<QString> &identifier, std::function<void()> action,
                         QWidget *parent, const QuietButtonStyle &style)
    : TextControl(title, style.font, QMargins(0, style.verticalPadding, 0, style.verticalPadding), style.focusRing,
                  style.focusRadius, parent)
    , m_style(style)
{
    setObjectName(identifier.value_or(title));
    setAccessibleName(title);
    setAction(std::move(action));
}

QColor QuietButton::textColor() const
{
    if (!isEnabled())
        return resolve(m_style.disabledColor);
    return resolve(isHovered() ? m_style.hoverColor : m_style.color);
}

} // namespace corbelan

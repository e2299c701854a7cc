#include "views/overview/MacOSOptionButton.h"

#include "views/overview/MacOSOptionStatus.h"

namespace corbelan {

MacOSOptionButton::MacOSOptionButton(const MacOSOption &option, bool selected, bool newestStable,
                                     std::function<void()> action, QWidget *parent)
    : InteractiveControl(parent)
    , m_option(option)
{
    setObjectName(QStringLiteral("option-") + option.name);
    setAccessibleName(optionAccessibleLabel(option, newestStable));
    setCursor(Qt::PointingHandCursor);
    setAction(std::move(action));
    setSelectionRole(SelectionRole::Option);
    setSelected(selected);
}

} // namespace corbelan

#pragma once

#include "compat/engine/MacOSOption.h"
#include "design/InteractiveControl.h"

namespace corbelan {

// A macOS option drawn as one button that makes it the target: a tile of the map or a row of
// the earlier releases. It is found as "option-" + the option's name, read as the option's
// accessible label, and selected (its value "Selected") while the option is the target.
class MacOSOptionButton : public InteractiveControl
{
public:
    MacOSOptionButton(const MacOSOption &option, bool selected, bool newestStable, std::function<void()> action,
                      QWidget *parent);

    [[nodiscard]] const MacOSOption &option() const { return m_option; }

private:
    MacOSOption m_option;
};

} // namespace corbelan

#include "platform/Displays.h"

#include "platform/LinuxDisplays.h"

namespace corbelan {

// The one place that chooses the operating system's reader.
std::shared_ptr<const Displays> Displays::system()
{
    return std::make_shared<LinuxDisplays>();
}

} // namespace corbelan

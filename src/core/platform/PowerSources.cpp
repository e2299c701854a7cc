#include "platform/PowerSources.h"

#include "platform/LinuxPowerSources.h"

namespace corbelan {

// The one place that chooses the operating system's reader.
std::shared_ptr<const PowerSources> PowerSources::system()
{
    return std::make_shared<LinuxPowerSources>();
}

} // namespace corbelan

#include "platform/MountedVolumes.h"

#include "platform/LinuxMountedVolumes.h"

namespace corbelan {

// The one place that chooses the operating system's reader. Elsewhere than Linux the reader
// finds no mount table and answers that the volumes cannot be read.
std::shared_ptr<const MountedVolumes> MountedVolumes::system()
{
    return std::make_shared<LinuxMountedVolumes>();
}

} // namespace corbelan

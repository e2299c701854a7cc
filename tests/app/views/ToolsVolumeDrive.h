#pragma once

#include "app/views/ProgramTesting.h"
#include "core/kit/ToolsVolumeFixtures.h"

namespace corbelan::testing {

// Connects `volume` as a USB drive the program reads: diskutil answers about the drive and the
// mount readers list its tools volume, a folder under the program's mount root.
inline void connectToolsVolume(ProgramUnderTest &program, const kittest::ToolsVolume &volume)
{
    const std::shared_ptr<FixtureToolRunner> drive = volume.runner();
    for (auto answer = drive->responses.cbegin(); answer != drive->responses.cend(); ++answer)
        program.runner->responses.insert(answer.key(), answer.value());
    VolumeMount mount;
    mount.mountPoint = volume.selection.mountPath;
    mount.name = volume.selection.volumeName;
    mount.local = true;
    mount.fileSystem = QStringLiteral("vfat");
    mount.device = QStringLiteral("8:17");
    program.mounts->mountList = QList<VolumeMount>{mount};
    program.mounts->capacities.insert(mount.mountPoint, VolumeCapacity{8'000'000'000, 31'000'000'000, std::nullopt});
}

} // namespace corbelan::testing

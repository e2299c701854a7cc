#pragma once

#include "media/AppleInstallerUSBCommand.h"
#include "media/InstallerUSBTarget.h"

#include <QString>

#include <optional>

namespace corbelan {

class ToolRunning;

// Identifies the picked volume's whole disk again from fresh diskutil readings before anything is
// erased. No reason is given for a refusal: the caller treats a missing target as "erase nothing".
// Blocks while diskutil runs (up to three runs of 20 s); call it off the main thread.
class InstallerUSBPlanner final
{
public:
    static inline const QString kDiskutil = QStringLiteral("/usr/sbin/diskutil");
    static inline const QString kGUIDScheme = QStringLiteral("GUID_partition_scheme");
    static inline const QString kMBRScheme = QStringLiteral("FDisk_partition_scheme");
    static constexpr double kDiskutilTimeout = 20;

    InstallerUSBPlanner() = delete;

    // The target when the volume still lies where the choice says, alone on an external physical
    // whole disk of exactly the size shown, with a layout the script can use; nothing otherwise.
    [[nodiscard]] static std::optional<InstallerUSBTarget> identify(const AppleInstallerUSBCommand::Choice &choice,
                                                                    const ToolRunning &runner);

    // kGUIDScheme for an EFI partition at s1 and one HFS+ or FAT data partition at s2 mounted at
    // `expectedMountPath`, kMBRScheme for a single MBR partition mounted there, nothing otherwise.
    // No tool runs for a name that is not a whole disk's.
    [[nodiscard]] static std::optional<QString> partitionScheme(const QString &diskID, const QString &expectedMountPath,
                                                                const ToolRunning &runner);
    // Whether the disk utility lists `diskID` with a file system written onto the whole disk and
    // no partition map: identify() refuses such a disk until it is erased with one. False when the
    // disk cannot be read or is not a whole disk's name.
    [[nodiscard]] static bool lacksPartitionMap(const QString &diskID, const ToolRunning &runner);
};

} // namespace corbelan

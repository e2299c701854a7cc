#pragma once

#include "kit/OfflineKit.h"
#include "kit/OfflineKitContents.h"
#include "kit/RecoveryKitOperation.h"
#include "kit/RecoveryToolsVolumeInspector.h"

#include <QDateTime>

#include <memory>
#include <optional>

namespace corbelan {

class KitFileCopying;
struct TimeMachineStatus;

// Prepares or runs a recovery-kit copy to a USB tools volume.
class RecoveryToolsVolumeWriter final
{
public:
    RecoveryToolsVolumeWriter(RecoveryToolsVolumeInspector inspector, std::shared_ptr<const KitFileCopying> copier,
                              RecoveryKitOperation::VolumeIdentity volumeIdentity = {},
                              RecoveryKitOperation::FreeSpace freeSpace = {});

    // A new operation for the volume, not started; the caller runs, follows and cancels it.
    [[nodiscard]] std::unique_ptr<RecoveryKitOperation> operation(const OfflineKit::Context &context,
                                                                  const RecoveryToolsVolumeSelection &selection,
                                                                  const std::optional<TimeMachineStatus> &timeMachine,
                                                                  const QDateTime &now) const;

    // Runs the copy to its end on the calling thread and answers what it wrote; a failure throws
    // OfflineKitError with the failure's sentence. Blocks until the copy and its check end.
    [[nodiscard]] OfflineKitContents save(const OfflineKit::Context &context,
                                          const RecoveryToolsVolumeSelection &selection,
                                          const std::optional<TimeMachineStatus> &timeMachine) const;

private:
    RecoveryToolsVolumeInspector m_inspector;
    std::shared_ptr<const KitFileCopying> m_copier;
    RecoveryKitOperation::VolumeIdentity m_volumeIdentity;
    RecoveryKitOperation::FreeSpace m_freeSpace;
};

} // namespace corbelan

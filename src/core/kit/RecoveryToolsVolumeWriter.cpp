/*
 * Sets up a recovery-kit operation for one USB volume from the parts given at construction, and
 * can also run it at once. The blocking save goes through operation() too, so it is prepared in
 * the same way as a copy that the caller drives.
 */
#include "kit/RecoveryToolsVolumeWriter.h"

#include "kit/OfflineKitError.h"
#include "system/TimeMachineStatus.h"

namespace corbelan {

RecoveryToolsVolumeWriter::RecoveryToolsVolumeWriter(RecoveryToolsVolumeInspector inspector,
                                                     std::shared_ptr<const KitFileCopying> copier,
                                                     RecoveryKitOperation::VolumeIdentity volumeIdentity,
                                                     RecoveryKitOperation::FreeSpace freeSpace)
    : m_inspector(std::move(inspector))
    , m_copier(std::move(copier))
    , m_volumeIdentity(std::move(volumeIdentity))
    , m_freeSpace(std::move(freeSpace))
{
}

std::unique_ptr<RecoveryKitOperation> RecoveryToolsVolumeWriter::operation(
    const OfflineKit::Context &context, const RecoveryToolsVolumeSelection &selection,
    const std::optional<TimeMachineStatus> &timeMachine, const QDateTime &now) const
{
    // Only the identity and free-space probes can be replaced through this class; the clock and
    // the folder check are left empty.
    return std::make_unique<RecoveryKitOperation>(
        context, RecoveryKitOperation::USBDestination{selection, timeMachine}, m_inspector, m_copier, now,
        RecoveryKitOperation::Probes{
            .volumeIdentity = m_volumeIdentity, .freeSpace = m_freeSpace, .clock = {}, .verifyFolder = {}});
}

OfflineKitContents RecoveryToolsVolumeWriter::save(const OfflineKit::Context &context,
                                                   const RecoveryToolsVolumeSelection &selection,
                                                   const std::optional<TimeMachineStatus> &timeMachine) const
{
    // The operation is a temporary that is destroyed at the end of this statement, so its result
    // is kept by value.
    const RecoveryKitOperation::Result result =
        operation(context, selection, timeMachine, QDateTime::currentDateTime())->run({});
    // Failure is tested first because std::get below would throw std::bad_variant_access on it,
    // and callers would not get the OfflineKitError they expect.
    if (const auto *failure = std::get_if<RecoveryKitFailure>(&result))
        throw OfflineKitError(failure->message);
    return std::get<RecoveryKitOutcome>(result).contents;
}

} // namespace corbelan

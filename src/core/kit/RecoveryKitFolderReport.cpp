#include "kit/RecoveryKitFolderReport.h"

namespace corbelan {

bool RecoveryKitFolderReport::completeForUnsupported(const std::optional<QString> &forModelId,
                                                     const std::optional<QString> &forTargetName,
                                                     const std::optional<QString> &patcherVersion) const
{
    if (state != RecoveryKitState::Verified || !includesPatcher)
        return false;
    if (forModelId && modelId != forModelId)
        return false;
    if (forTargetName && (!targetName || targetName->compare(*forTargetName, Qt::CaseInsensitive) != 0)) {
        return false;
    }
    if (patcherVersion && verifiedPatcherVersion != patcherVersion)
        return false;
    return true;
}

} // namespace corbelan

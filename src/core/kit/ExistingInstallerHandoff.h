#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace corbelan {

struct RecoveryUSBReport;

namespace ExistingInstallerHandoff {

// The steps for adding OpenCore to an installer USB that is already made, without erasing it.
// No steps for a protected drive, a drive without a confirmed installer and GUID layout, or one
// that already carries OpenCore files.
[[nodiscard]] QStringList steps(const RecoveryUSBReport &drive, const std::optional<QString> &targetModel,
                                const std::optional<QString> &targetMacOS);

} // namespace ExistingInstallerHandoff

namespace InstallationPreparationReview {

// Whether the installation area can be marked complete. The kit and offline-limitation flags are
// taken but do not change the answer.
[[nodiscard]] bool canComplete(bool targetAlreadyInstalled, bool installerFound, bool needsOpenCore, bool openCoreFound,
                               bool handoffReviewed, bool kitAvailable, bool offlineLimitationsReviewed);

} // namespace InstallationPreparationReview

} // namespace corbelan

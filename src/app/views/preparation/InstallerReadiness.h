#pragma once

#include "kit/OfflineKit.h"
#include "models/PendingKitCopy.h"
#include "views/common/PreflightWidgets.h"
#include "views/preparation/InstallationActions.h"
#include "views/preparation/InstallationScene.h"

#include <functional>

namespace corbelan {

// What the installation area says is ready for making the installer and for the OpenCore
// route, and the inputs it hands the installer-USB flow.
namespace InstallerReadiness {

// The one action that gets Apple's full installer for the target; the first matching row wins.
struct DownloadAction
{
    enum class Kind { None, FetchApple, FindApple, OpenPatcher, AppleDownloadsPage };

    Kind kind = Kind::None;
    QString title;
    QString id;
    bool enabled = true;
    // FetchApple: the entry to fetch.
    std::optional<AppleFullInstaller> installer;

    bool operator==(const DownloadAction &) const = default;
};
[[nodiscard]] DownloadAction downloadAction(const InstallationScene &scene);

// "<model> → macOS <target>", or "macOS <target>" without a model.
[[nodiscard]] QString planLabel(const CompatibilityAssessment &assessment);

// The kit of the current plan for an offer and a saved package; none when it cannot be built.
using KitContextSource = std::function<std::optional<OfflineKit::Context>(
    const std::optional<PatcherDownloadOffer> &offer, const std::optional<PatcherDownloadRecord> &saved)>;
// The verified saved package of an offer at the moment of asking.
using SavedPackageLookup =
    std::function<std::optional<PatcherDownloadRecord>(const std::optional<PatcherDownloadOffer> &offer)>;
// The free space a kit needs; none when it cannot be worked out.
using SpaceEstimate = std::function<std::optional<qint64>(const OfflineKit::Context &context)>;
// Builds the copy request for a new installer volume; `includePatcher` is the flow's choice.
using KitRequest = std::function<std::optional<PendingKitCopy>(const RecoveryToolsVolumeSelection &selection,
                                                               const RecoveryUSBSummary &summary, bool includePatcher)>;

// The space planner's required free bytes; none when it throws.
[[nodiscard]] std::optional<qint64> plannedSpace(const OfflineKit::Context &context);
// A copy is fresh when the drive's kit finding carries a kit folder report.
[[nodiscard]] bool freshCopy(const RecoveryUSBSummary &summary);
[[nodiscard]] KitRequest kitRequest(const InstallationScene &scene, KitContextSource context, SavedPackageLookup saved,
                                    SpaceEstimate space = plannedSpace);

// The installer-USB flow's inputs as the Preparation screen fills them; the pane copies them into
// the flow's configuration with its phone-plan actions and planner.
struct InstallerUSBInputs
{
    QString targetName;
    bool needsOpenCore = false;
    std::optional<QString> modelId;
    bool patcherAvailable = false;
    std::optional<PatcherDownloadOffer> offer;
    QString host;
    KitRequest kitRequest;
};
[[nodiscard]] InstallerUSBInputs installerUSBInputs(const InstallationScene &scene, KitContextSource context,
                                                    SavedPackageLookup saved);

// One line per finding of the drive the installation follows, or one line without a drive.
[[nodiscard]] QList<Fact> usbFindings(const InstallationScene &scene);

// The installation guidance was reviewed for the current review key.
[[nodiscard]] bool guidanceReviewed(const PreparationState &state);
// What "Mark Guidance Reviewed" stores when pressed: none when the current key is stored (the
// press clears it), else the current key.
[[nodiscard]] std::optional<QString> toggledReview(const PreparationState &state);

// The OCLP package card ("installation-oclp-readiness").
[[nodiscard]] QWidget *packageCard(const InstallationScene &scene, const InstallationActions &actions,
                                   const InstallationSections &sections, QWidget *parent = nullptr);
// The download action's control, or null when there is none.
[[nodiscard]] QWidget *downloadActionControl(const InstallationScene &scene, const InstallationActions &actions,
                                             QWidget *parent = nullptr);
// "Check Again", the "Other installer options" disclosure and, while open, the listed versions;
// picking one or toggling the disclosure reports the new view state.
[[nodiscard]] QWidget *alternates(const InstallationScene &scene, const InstallationActions &actions,
                                  const std::function<void(const PreparationViewState &)> &changeView,
                                  QWidget *parent = nullptr);
[[nodiscard]] QWidget *findingsColumn(const InstallationScene &scene, QWidget *parent = nullptr);
// "Mark Guidance Reviewed" and its notes.
[[nodiscard]] QWidget *completionReview(const InstallationScene &scene, const InstallationActions &actions,
                                        QWidget *parent = nullptr);

} // namespace InstallerReadiness

} // namespace corbelan

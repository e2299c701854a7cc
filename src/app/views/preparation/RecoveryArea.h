#pragma once

#include "foundation/Tone.h"
#include "views/common/PreflightWidgets.h"
#include "views/preparation/ConnectedUSBSection.h"
#include "views/preparation/PreparationState.h"
#include "views/preparation/RecoveryKitStatus.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace corbelan {

class PlannerModel;
class PreflightModel;

// The recovery area of the Preparation screen: whether an offline recovery kit exists (in a
// folder here or on a USB drive), opening or saving one, the patcher package a kit needs on the
// OpenCore route, the phone and file copies of the plan, and the installer-USB section. The kit
// is optional; nothing here blocks the installation. Each control calls one action.
namespace RecoveryArea {

struct Actions
{
    // Re-checks the kit remembered for the plan key and, when `open`, shows it.
    std::function<void(const std::optional<QString> &planKey, bool force, bool open)> restoreLocalKit;
    RecoveryKitStatus::KitServices kit;
    std::function<void(const PatcherDownloadOffer &offer)> startDownload;
    std::function<void()> exportPlan;
    // Shows a file or folder selected in the desktop's file manager.
    std::function<void(const QString &path)> showInFolder;
    std::function<void(const QString &folder)> openKitFolder;
    ConnectedUSBSection::Actions usb;
    // The phone plan's share button; the pane keeps one across its redraws. Without it the area
    // makes its own for `planner`.
    std::function<QWidget *(QWidget *parent)> sharePlanButton;
};

// The actions the planner and the preparation controller carry out themselves: restoring and
// opening the remembered kit, the kit error line and the save, showing files, exporting the
// plan and checking USB drives. The kit context, the download, the jumps, the Installer USB
// section and the connected-USB panel are left for the pane to fill. Both models must outlive
// the widgets built with these actions; a model that is gone turns its actions into no-ops.
[[nodiscard]] Actions modelActions(PlannerModel &planner, PreflightModel &preflight);

// The status chip at the top of the area; text and tone are decided independently.
[[nodiscard]] QString recoveryStatus(const PreparationState &state);
[[nodiscard]] Tone recoveryTone(const PreparationState &state);

// The folder save job: the kit job when it is one.
[[nodiscard]] const KitOperation *folderJob(const PreparationState &state);
// "Saving…", "Save Updated Kit to Folder…" or "Save to Folder…".
[[nodiscard]] QString saveButtonTitle(const PreparationState &state);
// The caution line of a verified folder kit that lacks the patcher the route needs.
[[nodiscard]] std::optional<Fact> incompleteKitLine(const PreparationState &state);

// The status lines of one kit job: the running save, the saved contents, or the failure.
// Verification results show nothing.
[[nodiscard]] QWidget *folderKitStatus(const KitOperation &job, const PreparationState &state, const Actions &actions,
                                       QWidget *parent = nullptr);

// The whole area, top to bottom; `planner` backs the phone-plan share button. A jump to
// "recovery", "kit-contents" or "usb" in `view` brings the area, the saved kit's contents or the
// USB section into view.
[[nodiscard]] QWidget *recoveryWorkspace(const PreparationState &state, const Actions &actions, PlannerModel *planner,
                                         const PreparationViewState &view = {}, QWidget *parent = nullptr);

} // namespace RecoveryArea

} // namespace corbelan

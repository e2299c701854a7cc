#pragma once

#include "foundation/Tone.h"
#include "views/common/PreflightWidgets.h"
#include "views/preparation/ConnectedUSBSection.h"
#include "views/preparation/PreparationControls.h"
#include "views/preparation/PreparationState.h"
#include "views/preparation/RecoveryKitStatus.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace corbelan {

// The recovery area of the Preparation screen: whether an offline recovery kit exists (in a
// folder here or on a USB drive), opening or saving one, the patcher package a kit needs on the
// OpenCore route, the phone and file copies of the plan, and the installer-USB section. The kit
// is optional; nothing here blocks the installation. Each control calls one model operation.
namespace RecoveryArea {

// The status chip at the top of the area; text and tone are decided independently. Among several
// drives they speak of the one the connected-USB panel shows (`pickedDrive` is the person's pick).
[[nodiscard]] QString recoveryStatus(const PreparationState &state,
                                     const std::optional<QString> &pickedDrive = std::nullopt);
[[nodiscard]] Tone recoveryTone(const PreparationState &state,
                                const std::optional<QString> &pickedDrive = std::nullopt);

// The folder save job: the kit job when it is one.
[[nodiscard]] const KitOperation *folderJob(const PreparationState &state);
// "Saving…", "Save Updated Kit to Folder…" or "Save to Folder…".
[[nodiscard]] QString saveButtonTitle(const PreparationState &state);
// The caution line of a verified folder kit, or without one a save just ended, that lacks the
// patcher the route needs.
[[nodiscard]] std::optional<Fact> incompleteKitLine(const PreparationState &state);

// The status lines of one kit job: the running save, the saved contents, or the failure.
// Verification results show nothing.
[[nodiscard]] QWidget *folderKitStatus(const KitOperation &job, const PreparationState &state,
                                       const PreparationControls &controls, PreparationViewState &view,
                                       QWidget *parent = nullptr);

// The whole area, top to bottom. A jump to "recovery", "kit-contents" or "usb" in `view` brings
// the area, the saved kit's contents or the USB section into view.
[[nodiscard]] QWidget *recoveryWorkspace(const PreparationState &state, const PreparationControls &controls,
                                         PreparationViewState &view, QWidget *parent = nullptr);

} // namespace RecoveryArea

} // namespace corbelan

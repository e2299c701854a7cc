#pragma once

#include "compat/advice/PostInstallAdvisor.h"
#include "views/preparation/PreparationControls.h"

#include <QString>

#include <optional>

class QWidget;

namespace corbelan::AfterInstall {

// What the post-install advisor says for the shown Mac; no patcher reading for a hand-entered one.
[[nodiscard]] PostInstallAssessment postInstallResult(const PreparationInputs &in);

// "Root patches recorded by OCLP …"; none for a hand-entered Mac, without a patcher reading or
// without a recorded root-patch version.
[[nodiscard]] std::optional<QString> rootPatchSummary(const PreparationInputs &in);

// The one action of the post-install card, first match wins.
enum class RecoveryAction { OpenPatcher, OpenSavedInstaller, OpenKit, GetPatcher, None };
[[nodiscard]] RecoveryAction recoveryAction(const PreparationInputs &in);

// The Mac already runs the target with Apple's support.
[[nodiscard]] QWidget *alreadySupportedMac(const PreparationInputs &in, const PreparationControls &controls,
                                           QWidget *parent = nullptr);
// The upgrade through Software Update.
[[nodiscard]] QWidget *directAppleUpgrade(const PreparationInputs &in, const PreparationControls &controls,
                                          QWidget *parent = nullptr);
// What to expect once macOS is installed. `offlineShownAbove`: the offline-recovery notes are open
// in step 4 above, so they are not drawn a second time here.
[[nodiscard]] QWidget *afterInstallation(const PreparationInputs &in, PreparationViewState &view,
                                         const PreparationControls &controls, QWidget *parent = nullptr,
                                         bool offlineShownAbove = false);
// The Mac already runs the target through the patcher: restoring its root patches.
[[nodiscard]] QWidget *postInstallRecovery(const PreparationInputs &in, PreparationViewState &view,
                                           const PreparationControls &controls, QWidget *parent = nullptr);

} // namespace corbelan::AfterInstall

#pragma once

#include "kit/RecoveryUSBSummary.h"
#include "views/common/PreflightWidgets.h"
#include "views/preparation/InstallationScene.h"
#include "views/preparation/PreparationControls.h"

#include <functional>

namespace corbelan {

// What the installation area says is ready for making the installer and for the OpenCore route.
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

// A copy is fresh when the drive's kit finding carries a kit folder report.
[[nodiscard]] bool freshCopy(const RecoveryUSBSummary &summary);
// One line per finding of the drive the installation follows, or one line without a drive.
[[nodiscard]] QList<Fact> usbFindings(const InstallationScene &scene);

// The installation guidance was reviewed for the current review key.
[[nodiscard]] bool guidanceReviewed(const PreparationState &state);
// What "Mark Guidance Reviewed" stores when pressed: none when the current key is stored (the
// press clears it), else the current key.
[[nodiscard]] std::optional<QString> toggledReview(const PreparationState &state);

// The OCLP package card ("installation-oclp-readiness").
[[nodiscard]] QWidget *packageCard(const InstallationScene &scene, const PreparationControls &controls,
                                   QWidget *parent = nullptr);
// The download action's control, or null when there is none.
[[nodiscard]] QWidget *downloadActionControl(const InstallationScene &scene, const PreparationControls &controls,
                                             QWidget *parent = nullptr);
// "Check Again", the "Other installer options" disclosure and, while open, the listed versions;
// picking one or toggling the disclosure reports the new view state.
[[nodiscard]] QWidget *alternates(const InstallationScene &scene, const PreparationControls &controls,
                                  const std::function<void(const PreparationViewState &)> &changeView,
                                  QWidget *parent = nullptr);
[[nodiscard]] QWidget *findingsColumn(const InstallationScene &scene, QWidget *parent = nullptr);
// "Mark Guidance Reviewed" and its notes.
[[nodiscard]] QWidget *completionReview(const InstallationScene &scene, const PreparationControls &controls,
                                        QWidget *parent = nullptr);

} // namespace InstallerReadiness

} // namespace corbelan

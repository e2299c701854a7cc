#pragma once

#include "foundation/Tone.h"
#include "kit/RecoveryUSBReport.h"
#include "kit/RecoveryUSBSummary.h"
#include "media/AppleFullInstaller.h"
#include "media/LocalInstaller.h"
#include "media/PatcherDownloadOffer.h"
#include "media/PatcherDownloader.h"
#include "models/InstallerUSBGuide.h"
#include "views/common/PreflightWidgets.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corbelan {

// The words and rules of the installer-USB sheet and page, as pure functions of the guide and
// the controller's readings, so the widgets only lay them out.
namespace InstallerUSBText {

// --- The sheet's frame ----------------------------------------------------------------------

// "Erase & Create" may be pressed: the guide can continue, and a kit with the patcher package
// has the saved verified package it needs.
[[nodiscard]] bool canCreate(const InstallerUSBGuide &guide, bool savedPackage);
// The drive's report in the last scan, matched by the choice's disk; none without either.
[[nodiscard]] std::optional<RecoveryUSBReport> reportFor(const std::optional<AppleInstallerUSBCommand::Choice> &choice,
                                                         const std::optional<RecoveryUSBScan> &scan);
// "Use Terminal…" works only for a drive the last scan shows GUID-partitioned.
[[nodiscard]] bool terminalEnabled(const InstallerUSBGuide &guide, bool savedPackage,
                                   const std::optional<RecoveryUSBScan> &scan);

// --- The drive chooser ----------------------------------------------------------------------

[[nodiscard]] QString driveTitle(const AppleInstallerUSBCommand::Choice &choice);
[[nodiscard]] QString driveDetail(const AppleInstallerUSBCommand::Choice &choice);
// What the drive's report says of an installer; none without a report.
[[nodiscard]] std::optional<QString> driveInstaller(const std::optional<RecoveryUSBReport> &report);
[[nodiscard]] std::optional<QString> otherVolumes(const AppleInstallerUSBCommand::Choice &choice);
[[nodiscard]] QString driveAccessibleLabel(const AppleInstallerUSBCommand::Choice &choice);
[[nodiscard]] QString reuseTitle(const AppleInstallerUSBCommand::Choice &choice, const QString &existingInstaller);
[[nodiscard]] QString eraseTitle(const AppleInstallerUSBCommand::Choice &choice);
[[nodiscard]] QString eraseDetail(const AppleInstallerUSBCommand::Choice &choice);
// What the warning says of the volume's contents; `listed` tells whether the "Show Contents"
// disclosure goes with it.
struct ContentsLine
{
    QString text;
    bool listed = false;

    bool operator==(const ContentsLine &) const = default;
};
[[nodiscard]] ContentsLine contentsLine(const std::optional<InstallerUSBGuide::Contents> &contents,
                                        const std::optional<RecoveryUSBReport> &report);
[[nodiscard]] QString acknowledgeAccessibleLabel(const AppleInstallerUSBCommand::Choice &choice);
[[nodiscard]] QString patcherOptionTitle(const std::optional<PatcherDownloadOffer> &offer);
// The line under the get button while no saved package exists but an offer does.
[[nodiscard]] Fact packageDownloadFact(const PatcherDownloader::State &download,
                                       const std::optional<QString> &downloadVersion,
                                       const PatcherDownloadOffer &offer);

// --- Creation progress ----------------------------------------------------------------------

struct PhaseRow
{
    QString id;
    QString title;

    bool operator==(const PhaseRow &) const = default;
};
// Six rows, seven with the recovery kit.
[[nodiscard]] QList<PhaseRow> phases(bool includeKit);
[[nodiscard]] QList<StepBadge::State> phaseStates(const InstallerUSBGuide &guide);
[[nodiscard]] QString phaseAccessibleLabel(const QString &title, StepBadge::State state);
// The percent beside the current row's title; none where the rule does not show one.
[[nodiscard]] std::optional<QString> rowPercent(const InstallerUSBGuide &guide, qsizetype index,
                                                StepBadge::State state);
// The percent the bar (or, at 100, the spinner line) shows; none without a bar.
[[nodiscard]] std::optional<int> barPercent(const InstallerUSBGuide &guide);
[[nodiscard]] QString statusText(const InstallerUSBGuide &guide);

// --- The result -----------------------------------------------------------------------------

struct StatusRow
{
    QString id;
    QString title;
    QString value;
    QString detail;
    Tone tone = Tone::Neutral;

    bool operator==(const StatusRow &) const = default;
};
// The new drive's summary: the target's drive found again by disk and whole-disk size.
[[nodiscard]] std::optional<RecoveryUSBSummary> resultSummary(const InstallerUSBGuide &guide,
                                                              const std::optional<RecoveryUSBScan> &scan,
                                                              const QList<RecoveryToolsVolumeSelection> &destinations);
[[nodiscard]] StatusRow installerRow(const InstallerUSBConfig &config, bool verified);
[[nodiscard]] StatusRow kitRow(const InstallerUSBGuide::KitState &kit,
                               const std::optional<RecoveryUSBSummary> &summary);
[[nodiscard]] StatusRow openCoreRow(const std::optional<RecoveryUSBSummary> &summary);
// A kit failure that a retry on the same drive cannot mend hides "Retry on Same USB".
[[nodiscard]] bool offersKitRetry(const QString &failure);
[[nodiscard]] QStringList appleSteps(const QString &targetName);
[[nodiscard]] QStringList terminalSteps(const std::optional<AppleInstallerUSBCommand::Choice> &choice);

// --- The page -------------------------------------------------------------------------------

// The first installer in Applications for the target (two absent majors count as equal).
[[nodiscard]] std::optional<LocalInstaller> localInstaller(const QList<LocalInstaller> &installers,
                                                           std::optional<double> target);
// Apple's installers for the target, newest version first; equal versions keep Apple's order.
[[nodiscard]] QList<AppleFullInstaller> appleOffers(const QList<AppleFullInstaller> &installers,
                                                    std::optional<double> target);
[[nodiscard]] QString availability(bool appleListLoaded);

} // namespace InstallerUSBText

} // namespace corbelan

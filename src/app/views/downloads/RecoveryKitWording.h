#pragma once

#include "design/GlyphMark.h"
#include "foundation/Tone.h"
#include "kit/RecoveryKitFailure.h"
#include "kit/RecoveryKitOperationProgress.h"
#include "kit/RecoveryUSBReport.h"
#include "kit/RecoveryUSBSummary.h"
#include "models/KitOperation.h"
#include "models/PendingKitCopy.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corbelan {

struct USBPanelConfig;

// The choices and texts of the recovery-kit panel, its job progress and outcome, its technical
// details and the confirmation of a copy, as pure functions of published state.
namespace RecoveryKitWording {

// --- The panel ---------------------------------------------------------------------------------

// The name, then " · " and the size, then " · " and the connection, each when known.
[[nodiscard]] QString driveTitle(const RecoveryUSBReport &drive);
// "<model> → macOS <target>", the model only when known; without a target, the engine's words.
[[nodiscard]] QString planWords(const USBPanelConfig &config);
// "Connected to <host>. The kit is for <plan words>."
[[nodiscard]] QString hostLine(const USBPanelConfig &config);
// "installer", "kit" or "openCore".
[[nodiscard]] QString rowWord(USBSummaryRow::Kind kind);
// The title of an action as a button (primary) or as a link.
[[nodiscard]] QString actionTitle(USBKitAction::Kind kind, bool primary);
// The word in the action's identifier ("add", "verify" …).
[[nodiscard]] QString actionWord(USBKitAction::Kind kind);
// "Tessary is working on “<volume>”. Wait for it to finish."
[[nodiscard]] QString busyLine(const std::optional<KitOperation> &operation);
// Under a job's outcome whose drive the last scan no longer lists.
[[nodiscard]] QString driveGoneLine(const QString &volumeName);
// What the panel shows when it cannot act right now: a USB check or a kit job runs. None when
// it can act. Said beside the actions instead of letting a click do nothing.
[[nodiscard]] std::optional<QString> waitReason(bool verifying, bool busy);
// A copy request asks as for a fresh kit when the caller says so or the drive already holds a
// kit folder.
[[nodiscard]] bool requestIsFresh(bool fresh, const USBKitFinding &kit);
// The copy request's plan words: "<model> → macOS <target>".
[[nodiscard]] QString planFor(const USBPanelConfig &config);

// --- Job progress ------------------------------------------------------------------------------

struct Step
{
    RecoveryKitPhase phase = RecoveryKitPhase::Preparing;
    QString label;
    bool operator==(const Step &) const = default;
};
// One step for a verification; preparing, copying, verifying and done for a copy.
[[nodiscard]] QList<Step> steps(KitOperation::Kind kind);
// The first step of the phase, 0 when the table has none.
[[nodiscard]] int currentStep(const QList<Step> &steps, RecoveryKitPhase phase);
// The spoken label of a step: ", done" before the current one, ", in progress" for it.
[[nodiscard]] QString stepAccessibleLabel(const Step &step, int index, int current);
[[nodiscard]] QString progressHeading(const KitOperation &operation);
// The line under the bar, by phase.
[[nodiscard]] QString progressDetail(const RecoveryKitOperationProgress &progress);
// A bar only with a fraction and before the end.
[[nodiscard]] bool showsBar(const RecoveryKitOperationProgress &progress);
// The bar's spoken value: the fraction as a whole percent, halves away from zero.
[[nodiscard]] QString percentValue(double fraction);
// "Cancel" while copying, "Stop" while verifying, none otherwise.
[[nodiscard]] std::optional<QString> stopTitle(RecoveryKitPhase phase);

// --- Job outcome -------------------------------------------------------------------------------

// A single line of glyph and text.
struct Line
{
    Tone tone = Tone::Info;
    GlyphMark mark = GlyphMark::Info;
    QString text;
    QString id;
    bool operator==(const Line &) const = default;
};
// The one-line outcome of a verification or a cancelled copy; none for a finished copy and a
// copy failure, which have blocks of their own.
[[nodiscard]] std::optional<Line> resultLine(const KitOperation::Result &result);

enum class Remedy { None, SaveToFolder, OpenPrivacySettings, OpenLeftFolder };
// What happened, by the failure's kind and what it carries: a refusal before writing for a free
// space that was never read, or a drive that could not be confirmed before anything was copied,
// is said as that.
[[nodiscard]] QString failureTitle(const RecoveryKitFailure &failure);
// The one step that can help after a failure of this kind.
[[nodiscard]] Remedy failureRemedy(const RecoveryKitFailure &failure);

// The next steps after a copy, in order; `summary` is absent when the drive left the scan.
[[nodiscard]] QList<Line> completionLines(const KitCopySuccess &success,
                                          const std::optional<RecoveryUSBSummary> &summary,
                                          const USBPanelConfig &config);
inline constexpr const char *kBootNote =
    "Copying the kit doesn’t make the USB start up. Test startup separately on the destination Mac.";
// The kit report "Verify Again" checks: the scan's kit at the folder just copied.
[[nodiscard]] std::optional<RecoveryKitFolderReport> copiedKitReport(const KitCopySuccess &success,
                                                                     const std::optional<RecoveryUSBSummary> &summary);

// --- Technical details -------------------------------------------------------------------------

struct DetailLine
{
    QString text;
    QString id; // only the capacity line has one
    bool operator==(const DetailLine &) const = default;
};
[[nodiscard]] QList<DetailLine> technicalDetails(const RecoveryUSBReport &report,
                                                 const std::optional<RecoveryUSBSummary> &summary,
                                                 const USBPanelConfig &config);

// --- Confirmation ------------------------------------------------------------------------------

[[nodiscard]] QString confirmTitle(const PendingKitCopy &request);
// The folder sentence with the kit folder's name for `now`.
[[nodiscard]] QString confirmFolder(const PendingKitCopy &request, const QDateTime &now);
// The bullets with their identifiers, in order.
[[nodiscard]] QList<DetailLine> confirmBullets(const PendingKitCopy &request);
[[nodiscard]] QStringList confirmDetails(const PendingKitCopy &request);
// Said before the copy is confirmed when the volume's free space, as the request knows it, is
// below what the copy asks or was not read: the copy would be refused for it. None otherwise.
[[nodiscard]] std::optional<QString> confirmShortfall(const PendingKitCopy &request);
[[nodiscard]] QString confirmButtonTitle(const PendingKitCopy &request);

} // namespace RecoveryKitWording

} // namespace corbelan

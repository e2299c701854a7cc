#pragma once

#include "foundation/Tone.h"
#include "kit/OfflineKit.h"
#include "kit/RecoveryKitFolderReport.h"
#include "models/KitOperation.h"
#include "views/preparation/PreparationControls.h"
#include "views/preparation/PreparationState.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace corbelan {

// The folder kit of the recovery area: the status of a running or finished save, the contents of
// the remembered kit and the offline-review confirmation. Main thread; the save itself runs in
// the preparation controller.
namespace RecoveryKitStatus {

inline constexpr const char *kContextFailed = "The offline plan couldn’t be created, so no recovery kit was made.";

// The phase line of a running save.
[[nodiscard]] QString phaseText(const RecoveryKitOperationProgress &progress);
// A spinner until the progress has a fraction ("kit-folder-progress" bar after), and the phase
// line ("kit-folder-phase"). The row follows `live`'s progress of this job and draws each step in
// place.
[[nodiscard]] QWidget *runningContents(const KitOperation &job, PreflightModel &live, QWidget *parent);
// What the latest check of a saved kit found: the save's own check, or a later check of the
// remembered kit when that is this very folder.
struct SavedKitCheck
{
    QString text;
    Tone tone = Tone::Positive;

    bool operator==(const SavedKitCheck &) const = default;
};
[[nodiscard]] SavedKitCheck savedKitCheck(const KitCopySuccess &success,
                                          const std::optional<RecoveryKitFolderReport> &savedLocalKit);
// The latest check's mark and chip ("planner-kit-saved") and "Open Recovery Kit" ("reveal-kit"),
// which is left out when the remembered kit is this very folder; under them what that button
// answered, when it could not show the kit.
[[nodiscard]] QWidget *savedContents(const KitOperation &job, const KitCopySuccess &success,
                                     const std::optional<RecoveryKitFolderReport> &savedLocalKit,
                                     const PreparationControls &controls, PreparationViewState &view,
                                     QWidget *parent = nullptr);

// One line of "What’s included".
struct InventoryEntry
{
    QString title;
    QString symbol; // empty for the app's own icon
    QString status;
    QString identifier;

    // "Missing" and "Check failed" read in the caution colour.
    [[nodiscard]] bool caution() const;

    bool operator==(const InventoryEntry &) const = default;
};

[[nodiscard]] QList<InventoryEntry> inventory(const RecoveryKitFolderReport &kit, bool needsOpenCore);

// Whether the offline-recovery notes count as reviewed for the current review key.
[[nodiscard]] bool offlineReviewed(const PreparationState &state);
// The key to store when the confirmation is pressed: the current key to turn it on, none to
// turn it off.
[[nodiscard]] std::optional<QString> offlineReviewToggled(const PreparationState &state);

} // namespace RecoveryKitStatus

// The "What’s included" list of a kit folder ("local-kit-contents").
class RecoveryKitInventory final : public QWidget
{
    Q_OBJECT

public:
    RecoveryKitInventory(const RecoveryKitFolderReport &kit, bool needsOpenCore, QWidget *parent = nullptr);
};

} // namespace corbelan

#pragma once

#include "foundation/EnumTable.h"

#include <QDateTime>

#include <optional>

namespace corbelan {

struct TimeMachineStatus;

// The review state of the plan's backup step; the raw texts are what the step shows.
enum class BackupReviewState { Ready, Reviewed, Attention, Unchecked, Review };

[[nodiscard]] const EnumTable<BackupReviewState> &backupReviewStateTable();

// Judges the backup step. `manual` is true while a hand-entered model rather than this Mac is
// assessed; `restoreReviewed` when the user ticked the plan's backup check and the plan asks for
// no new review. Never gives Reviewed.
[[nodiscard]] BackupReviewState evaluateBackupReview(const std::optional<TimeMachineStatus> &status, bool manual,
                                                     bool restoreReviewed,
                                                     const QDateTime &now = QDateTime::currentDateTimeUtc());

} // namespace corbelan

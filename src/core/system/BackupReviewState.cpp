/*
 * Picks the state of the backup step from the user's answers and the Time Machine reading. The
 * rules form a cascade in which the first match decides, so reordering them changes results.
 */
#include "system/BackupReviewState.h"

#include "system/TimeMachineStatus.h"

namespace corbelan {

const EnumTable<BackupReviewState> &backupReviewStateTable()
{
    static const EnumTable<BackupReviewState> table{
        {BackupReviewState::Ready, "Ready"},
        {BackupReviewState::Reviewed, "Reviewed"},
        {BackupReviewState::Attention, "Needs attention"},
        {BackupReviewState::Unchecked, "Not checked"},
        {BackupReviewState::Review, "Review needed"},
    };
    return table;
}

BackupReviewState evaluateBackupReview(const std::optional<TimeMachineStatus> &status, bool manual,
                                       bool restoreReviewed, const QDateTime &now)
{
    using Freshness = TimeMachineStatus::Freshness;
    if (restoreReviewed)
        return BackupReviewState::Ready;
    if (manual || !status)
        return BackupReviewState::Unchecked;
    // A failed last attempt outranks an earlier backup, however recent that one is.
    if (status->lastAttemptFailed == true)
        return BackupReviewState::Attention;
    const Freshness freshness = status->freshness(now);
    // Tested before Unavailable, so an unavailable status that counts as Never gives Attention,
    // while an unavailable and stale one gives Unchecked.
    if (freshness == Freshness::Never)
        return BackupReviewState::Attention;
    if (status->state == TimeMachineStatus::State::Unavailable)
        return BackupReviewState::Unchecked;
    if (freshness == Freshness::Stale)
        return BackupReviewState::Attention;
    return BackupReviewState::Review;
}

} // namespace corbelan

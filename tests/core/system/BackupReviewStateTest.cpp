/*
 * Checks which review state the backup step reaches from a Time Machine reading, a manual flag and
 * a restore-reviewed flag. Each table row goes through the evaluation with the same fixed time,
 * and the outcome is compared by its text. A second test walks through all five states, because no
 * row produces "Reviewed".
 */
#include "system/BackupReviewState.h"

#include "system/TimeMachineStatus.h"

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

using State = TimeMachineStatus::State;

// A fixed time keeps the ages exact, whatever the clock of the computer says.
const QDateTime kNow = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
constexpr qint64 kDay = 86400;

// Turns an age in days into a date before kNow: 10 days is 864000 seconds, which gives 21 April
// 2024 at noon. Without an age the last backup stays unset.
TimeMachineStatus reading(State state, std::optional<qint64> ageDays,
                          std::optional<bool> lastAttemptFailed = std::nullopt, const char *source = "preferences")
{
    TimeMachineStatus status;
    status.checkedAt = kNow;
    status.state = state;
    status.source = QString::fromUtf8(source);
    status.lastAttemptFailed = lastAttemptFailed;
    if (ageDays)
        status.lastBackup = kNow.addSecs(-*ageDays * kDay);
    return status;
}

struct ReviewCase
{
    // Also becomes part of the test's name, so it must be unique and use only letters, digits and
    // underscores.
    const char *name;
    std::optional<TimeMachineStatus> status;
    bool manual;
    bool restoreReviewed;
    const char *expected; // the text the backup step shows
};

// GoogleTest finds this through the argument's namespace and prints the row's name instead of its
// raw bytes.
void PrintTo(const ReviewCase &row, std::ostream *out)
{
    *out << row.name;
}

class BackupReviewStateTest : public ::testing::TestWithParam<ReviewCase>
{
};

TEST_P(BackupReviewStateTest, FirstMatchingRuleDecides)
{
    const ReviewCase &row = GetParam();
    const BackupReviewState state = evaluateBackupReview(row.status, row.manual, row.restoreReviewed, kNow);
    EXPECT_EQ(backupReviewStateTable().toRaw(state), QString::fromUtf8(row.expected));
}

// Several rows meet more than one rule, which fixes the order. A reviewed restore wins over the
// manual flag and over a missing reading; the manual flag wins over a 30-day-old backup; a failed
// attempt wins over an unavailable state. Two days needs review and ten days needs attention.
INSTANTIATE_TEST_SUITE_P(
    Rules, BackupReviewStateTest,
    ::testing::Values(
        ReviewCase{"reviewed_even_when_manual", reading(State::Configured, 30), true, true, "Ready"},
        ReviewCase{"reviewed_without_reading", std::nullopt, false, true, "Ready"},
        ReviewCase{"manual_model", reading(State::Configured, 30), true, false, "Not checked"},
        ReviewCase{"no_reading", std::nullopt, false, false, "Not checked"},
        ReviewCase{"last_attempt_failed", reading(State::Configured, 0, true), false, false, "Needs attention"},
        ReviewCase{"never_backed_up", reading(State::NotConfigured, std::nullopt), false, false, "Needs attention"},
        ReviewCase{"unavailable", reading(State::Unavailable, std::nullopt, std::nullopt, "none"), false, false,
                   "Not checked"},
        ReviewCase{"unavailable_but_failed", reading(State::Unavailable, 1, true, "none"), false, false,
                   "Needs attention"},
        ReviewCase{"ten_days_old", reading(State::Configured, 10), false, false, "Needs attention"},
        ReviewCase{"two_days_old", reading(State::Configured, 2), false, false, "Review needed"},
        ReviewCase{"an_hour_old_running", reading(State::Running, 0, false), false, false, "Review needed"},
        ReviewCase{"history_unknown", reading(State::Configured, std::nullopt, std::nullopt, "tmutil"), false, false,
                   "Review needed"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(BackupReviewStateTextTest, EveryStateHasItsStepText)
{
    const QStringList expected{QStringLiteral("Ready"), QStringLiteral("Reviewed"), QStringLiteral("Needs attention"),
                               QStringLiteral("Not checked"), QStringLiteral("Review needed")};
    QStringList texts;
    for (const BackupReviewState state :
         {BackupReviewState::Ready, BackupReviewState::Reviewed, BackupReviewState::Attention,
          BackupReviewState::Unchecked, BackupReviewState::Review}) {
        texts.append(backupReviewStateTable().toRaw(state));
        // Reading each text back must give the same state, so no two states can share a text.
        EXPECT_EQ(backupReviewStateTable().fromRaw(texts.last()), state);
    }
    EXPECT_EQ(texts, expected);
}

} // namespace

/*
 * Checks how a Time Machine status judges the age of its last backup and picks its current
 * destination. Each table row becomes a status, which is judged against one fixed time, so results
 * don't depend on the clock. With a backup date, age decides unless the state is NotConfigured.
 * Without one, the source decides between Never and Unknown.
 */
#include "system/TimeMachineStatus.h"

#include "core/TestPrinters.h"

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

using State = TimeMachineStatus::State;
using Freshness = TimeMachineStatus::Freshness;

const QDateTime kNow = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

struct FreshnessCase
{
    const char *name;
    State state;
    std::optional<qint64> ageSeconds; // absent: no last backup
    const char *source;
    Freshness expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FreshnessCase. Failures then show the row's name instead of its raw bytes.
void PrintTo(const FreshnessCase &row, std::ostream *out)
{
    *out << row.name;
}

class TimeMachineFreshnessTest : public ::testing::TestWithParam<FreshnessCase>
{
};

TEST_P(TimeMachineFreshnessTest, JudgesTheAgeOfTheLastBackup)
{
    const FreshnessCase &row = GetParam();
    TimeMachineStatus status;
    status.state = row.state;
    status.source = QString::fromUtf8(row.source);
    // The age is subtracted, so -86400 puts the backup a day after kNow, at noon on 2 May.
    if (row.ageSeconds)
        status.lastBackup = kNow.addSecs(-*row.ageSeconds);
    EXPECT_EQ(status.freshness(kNow), row.expected);
}

// Both limits are inclusive: 36 × 3600 = 129600 seconds is still Recent and 7 × 86400 = 604800
// still Aging; one second more moves to the next grade. Row names become test names, so they must
// be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Ages, TimeMachineFreshnessTest,
    ::testing::Values(
        FreshnessCase{"just_now", State::Configured, 0, "preferences", Freshness::Recent},
        FreshnessCase{"in_the_future", State::Configured, -86400, "preferences", Freshness::Recent},
        FreshnessCase{"exactly_36_hours", State::Configured, 129600, "preferences", Freshness::Recent},
        FreshnessCase{"a_second_past_36_hours", State::Configured, 129601, "preferences", Freshness::Aging},
        FreshnessCase{"exactly_7_days", State::Running, 604800, "tmutil", Freshness::Aging},
        FreshnessCase{"a_second_past_7_days", State::Configured, 604801, "preferences", Freshness::Stale},
        FreshnessCase{"not_configured_with_a_backup", State::NotConfigured, 60, "preferences", Freshness::Never},
        FreshnessCase{"unavailable_with_a_backup", State::Unavailable, 60, "none", Freshness::Recent},
        FreshnessCase{"readable_history_without_backup", State::Configured, std::nullopt, "preferences",
                      Freshness::Never},
        FreshnessCase{"tmutil_only_without_backup", State::Configured, std::nullopt, "tmutil", Freshness::Unknown},
        FreshnessCase{"nothing_read", State::Unavailable, std::nullopt, "none", Freshness::Unknown}),
    [](const auto &row) { return std::string(row.param.name); });

TimeMachineDestination destination(const char *id, bool isCurrent)
{
    TimeMachineDestination result;
    result.id = QString::fromUtf8(id);
    result.isCurrent = isCurrent;
    return result;
}

TEST(TimeMachineStatusTest, CurrentDestinationIsTheMarkedOneElseTheFirst)
{
    TimeMachineStatus status;
    EXPECT_EQ(status.currentDestination(), std::nullopt);

    status.destinations = {destination("first", false), destination("second", false)};
    EXPECT_EQ(status.currentDestination(), destination("first", false));

    // Two destinations are marked here, which pins that the first marked one in list order wins.
    status.destinations = {destination("first", false), destination("second", true), destination("third", true)};
    EXPECT_EQ(status.currentDestination(), destination("second", true));
}

} // namespace

/*
 * Feeds TimeMachineAction::startBackup() canned tmutil results through a FixtureToolRunner and
 * checks the message it returns, where nullopt means the backup started.
 */
#include "system/TimeMachineAction.h"

#include "testing/FixtureToolRunner.h"

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

struct StartCase
{
    const char *name;
    CommandResult result;
    std::optional<QString> message;
};

void PrintTo(const StartCase &row, std::ostream *out)
{
    *out << row.name;
}

class TimeMachineStartBackupTest : public ::testing::TestWithParam<StartCase>
{
};

TEST_P(TimeMachineStartBackupTest, ReportsWhyABackupDidNotStart)
{
    // The key is the whole command line, arguments included, so it must change together with the
    // command startBackup() runs.
    const FixtureToolRunner tools({{QStringLiteral("/usr/bin/tmutil startbackup --auto"), GetParam().result}});
    EXPECT_EQ(TimeMachineAction::startBackup(tools), GetParam().message);
}

// Exit status 0 wins over any output. Otherwise output and error text are joined in that order and
// trimmed, so "Backup failed: " and "destination unavailable\n" make one sentence; if only white
// space is left, a general message takes its place.
INSTANTIATE_TEST_SUITE_P(
    Results, TimeMachineStartBackupTest,
    ::testing::Values(StartCase{"started_even_with_output", {0, "Backup session started.\n", {}}, std::nullopt},
                      StartCase{"refused_blank",
                                {1, " \n\t", QStringLiteral("\n")},
                                QStringLiteral("Time Machine didn’t start a backup.")},
                      StartCase{"refused_output_then_error",
                                {80, "Backup failed: ", QStringLiteral("destination unavailable\n")},
                                QStringLiteral("Backup failed: destination unavailable")},
                      StartCase{"timed_out",
                                {CommandResult::kTimedOut, {}, QStringLiteral("Timed out.")},
                                QStringLiteral("Timed out.")},
                      StartCase{"invalid_bytes_replaced", {1, "Failed \xff", {}}, QStringLiteral("Failed \uFFFD")}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

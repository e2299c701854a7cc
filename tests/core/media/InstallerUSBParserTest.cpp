/*
 * Runs the parser over short logs and compares the whole progress value it returns: phase,
 * percentage, finished flag, mount path and the phases reported so far. Each row of the table is a
 * complete log with its expected result, fed through one parameterised test, so a new log rule
 * needs a row and no new code. A separate test fixes raw numbers and the order of phases.
 */
#include "media/InstallerUSBParser.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using Phase = InstallerUSBPhase;

struct Case
{
    const char *name;
    QString log;
    Phase phase;
    std::optional<int> percent;
    // Phases the log announced, which can differ from phase: an empty log is in Preparing with
    // nothing reported, and Done isn't added.
    QSet<Phase> reported;
    bool finished = false;
    std::optional<QString> mountedAt = std::nullopt;
};

class InstallerUSBParserTable : public testing::TestWithParam<Case>
{
};

TEST_P(InstallerUSBParserTable, ReadsTheLog)
{
    const Case &c = GetParam();
    // InstallerUSBProgress takes finished and mountedAt before reported, unlike Case, so the order
    // here matters.
    const InstallerUSBProgress expected{c.phase, c.percent, c.finished, c.mountedAt, c.reported};
    EXPECT_EQ(InstallerUSBParser::progress(c.log), expected);
}

const QString kAvailable = QStringLiteral("Install media now available at \"/Volumes/Install macOS Sonoma\"");

// A new phase drops the old percentage: 20 while erasing gives way to 5 while copying. A
// percentage is a whole number up to 100 directly before its sign, so 150%, 12a% and 30 % leave
// none. After Done, a later 80% is ignored. Row names become test names, so they have to be unique
// and use letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Logs, InstallerUSBParserTable,
    testing::Values(
        Case{"empty", {}, Phase::Preparing, std::nullopt, {}},
        Case{"erasing_last_percent",
             QStringLiteral("Erasing disk: 0%... 10%... 20%..."),
             Phase::Erasing,
             20,
             {Phase::Erasing}},
        Case{"erasing_then_copying",
             QStringLiteral("ERASING DISK: 0%... 10%... 20%...\nCopying to disk: 5%"),
             Phase::Copying,
             5,
             {Phase::Erasing, Phase::Copying}},
        Case{"carriage_returns",
             QStringLiteral("Erasing disk: 0%...\r10%...\r20%...\r"),
             Phase::Erasing,
             20,
             {Phase::Erasing}},
        Case{"odd_percentages_ignored",
             QStringLiteral("Erasing disk: 150%... 12a%... 30 %"),
             Phase::Erasing,
             std::nullopt,
             {Phase::Erasing}},
        Case{"new_phase_clears_percent",
             QStringLiteral("Copying to disk: 40%\nMaking disk bootable..."),
             Phase::Finishing,
             std::nullopt,
             {Phase::Copying, Phase::Finishing}},
        Case{"no_percent_while_preparing",
             QStringLiteral("Checking the volume 50%"),
             Phase::Preparing,
             std::nullopt,
             {}},
        Case{"guid_preparation",
             QStringLiteral("Preparing the selected physical USB with GUID Partition Map...\nStarted erase 30%\nGUID "
                            "preparation complete. Starting Apple's installer tool...\n60%"),
             Phase::Preparing,
             std::nullopt,
             {Phase::Formatting, Phase::Preparing}},
        Case{"available_with_path",
             QStringLiteral("Copying to disk: 100%\n") + kAvailable + QStringLiteral("\n80%"),
             Phase::Done,
             std::nullopt,
             {Phase::Copying},
             true,
             QStringLiteral("/Volumes/Install macOS Sonoma")},
        Case{"available_without_path",
             QStringLiteral("INSTALL MEDIA NOW AVAILABLE 100%"),
             Phase::Done,
             std::nullopt,
             {},
             true}),
    [](const testing::TestParamInfo<Case> &param) { return std::string(param.param.name); });

TEST(InstallerUSBPhase, RawValues)
{
    // Numbers without a phase, such as 7 just past Done, give nullopt.
    EXPECT_EQ(installerUSBPhaseFromRaw(3), Phase::Erasing);
    EXPECT_EQ(installerUSBPhaseFromRaw(6), Phase::Done);
    EXPECT_FALSE(installerUSBPhaseFromRaw(7));
    EXPECT_FALSE(installerUSBPhaseFromRaw(-1));
    EXPECT_LT(Phase::Formatting, Phase::Copying);
}

} // namespace
} // namespace corbelan

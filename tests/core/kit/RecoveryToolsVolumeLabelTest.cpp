/*
 * Checks how a volume label is sorted into tools volume, installer volume or neither, and how a
 * volume selection compares. Each table row feeds one label to three label predicates; the
 * expected copy-destination result is derived from the other two flags, so a row states two
 * answers and tests three. A separate test covers equality for a selection whose free space is
 * unknown.
 */
#include "kit/RecoveryToolsVolumeInspector.h"

#include "CaseName.h"

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

struct LabelCase
{
    const char *name;
    QString label;
    bool tools;
    bool installer;
};

class RecoveryToolsLabelTest : public ::testing::TestWithParam<LabelCase>
{
};

TEST_P(RecoveryToolsLabelTest, ClassifiesTheLabel)
{
    const LabelCase &test = GetParam();
    EXPECT_EQ(RecoveryToolsVolumeInspector::isToolsLabel(test.label), test.tools);
    EXPECT_EQ(RecoveryToolsVolumeInspector::isInstallerLabel(test.label), test.installer);
    EXPECT_EQ(RecoveryToolsVolumeInspector::isCopyDestinationLabel(test.label), test.tools || test.installer);
}

// Tools labels ignore case and outer whitespace, but the inside must match as typed: a hyphen, a
// second space or a further word is refused. An installer label needs 2 to 50 characters after
// "Install macOS ": "14" passes, "S" fails, 50 letters pass and 51 fail. It is matched whole and
// untrimmed, so leading text or a trailing newline fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecoveryToolsLabelTest,
    ::testing::Values(LabelCase{"product_in_capitals_padded", QStringLiteral("  TESSARY \n"), true, false},
                      LabelCase{"product_and_tools_any_case", QStringLiteral("Tessary TOOLS"), true, false},
                      LabelCase{"joined_by_hyphen", QStringLiteral("Tessary-Tools"), false, false},
                      LabelCase{"further_word", QStringLiteral("Tessary Tools Backup"), false, false},
                      LabelCase{"two_spaces", QStringLiteral("Tessary  Tools"), false, false},
                      LabelCase{"empty", QString(), false, false},
                      LabelCase{"installer_two_characters", QStringLiteral("Install macOS 14"), false, true},
                      LabelCase{"installer_name", QStringLiteral("Install macOS Sonoma 14.6-beta"), false, true},
                      LabelCase{"installer_one_character", QStringLiteral("Install macOS S"), false, false},
                      LabelCase{"installer_fifty", QStringLiteral("Install macOS ") + QString(50, QLatin1Char('a')),
                                false, true},
                      LabelCase{"installer_fifty_one", QStringLiteral("Install macOS ") + QString(51, QLatin1Char('a')),
                                false, false},
                      LabelCase{"installer_underscore", QStringLiteral("Install macOS So_noma"), false, false},
                      LabelCase{"text_before_install", QStringLiteral("My Install macOS Sonoma"), false, false},
                      LabelCase{"installer_trailing_newline", QStringLiteral("Install macOS Sonoma\n"), false, false}),
    CaseName());

TEST(RecoveryToolsVolumeSelectionTest, AbsentFreeSpaceDiffersFromZero)
{
    const RecoveryToolsVolumeSelection absent{QStringLiteral("disk4"), QStringLiteral("Tessary"),
                                              QStringLiteral("/Volumes/Tessary"), std::nullopt};
    RecoveryToolsVolumeSelection zero = absent;
    // An optional holding 0 is not equal to an empty one, so unknown free space cannot pass for
    // none left.
    zero.availableBytes = 0;
    EXPECT_NE(absent, zero);
    EXPECT_EQ(absent, RecoveryToolsVolumeSelection(absent));
}

} // namespace

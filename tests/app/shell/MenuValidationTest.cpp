/*
 * Checks, without starting the app, when a menu item is enabled and whether it carries a check
 * mark. Each case starts from one healthy state, an assessed Mac with a plan, and applies a small
 * change to it. It then passes the state, the command, the represented value and the key flag to
 * validateMenuItem and compares both parts of the answer. Because the state is a plain value built
 * anew for each case, the cases share nothing that changes and can run in any order.
 */
#include "shell/MenuValidation.h"

#include "CaseName.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

// This Mac read and assessed, a plan with Apple's guide, Overview shown.
MenuState assessed()
{
    // Fields left alone here keep MenuState's defaults, and some cases rely on them: no section is
    // set, yet view_section_after_engine_error expects the overview item to be checked, and
    // updates_without_updater expects no updater.
    MenuState state;
    state.launched = true;
    state.hasPlanner = true;
    state.hasAssessment = true;
    state.planHasAppleGuide = true;
    return state;
}

// One row of the rule table: the menu item, the change to the state, and the expected answer.
struct MenuCase
{
    const char *name;
    MenuCommand command;
    // The section's name for ShowSection; the other commands in the table pass kNone.
    std::optional<QString> represented;
    // Tells apart two items that show a section: in these rows the one with a key expects a check
    // state, and the one without expects none, even while its section is shown.
    bool hasKey;
    // Called without a test for emptiness, and an empty std::function would throw, so a row that
    // needs no change passes unchanged.
    std::function<void(MenuState &)> change;
    bool enabled;
    // Three outcomes: true is checked, false is unchecked, and nullopt means the item has no check
    // state at all.
    std::optional<bool> checked;
};

const std::optional<QString> kNone;
const QString kHealth = QStringLiteral("health");
const QString kOverview = QStringLiteral("overview");
const QString kTroubleshooting = QStringLiteral("troubleshooting");

// Leaves no assessment and no planner, just as engineFailed does. The two differ in scanning and
// hasEngineError, and the expected answer for ReadThisMacAgain differs with them: disabled here,
// enabled after the error.
const auto reading = [](MenuState &state) {
    state.scanning = true;
    state.hasAssessment = false;
    state.hasPlanner = false;
};
// Keeps the assessment and the plan, so section items stay enabled while the commands that would
// change the assessed Mac are refused.
const auto makingUSB = [](MenuState &state) { state.canChangeScenario = false; };
const auto engineFailed = [](MenuState &state) {
    state.hasEngineError = true;
    state.hasAssessment = false;
    state.hasPlanner = false;
};
const auto manualWithReading = [](MenuState &state) { state.canReturnToDetected = true; };
const auto healthShown = [](MenuState &state) { state.section = AppSection::Health; };
const auto unchanged = [](MenuState &) {};

class MenuValidation : public ::testing::TestWithParam<MenuCase>
{
};

TEST_P(MenuValidation, FollowsTheEnableRules)
{
    const MenuCase &menuCase = GetParam();
    // A fresh copy for every case, since change edits it in place.
    MenuState state = assessed();
    menuCase.change(state);
    const MenuItemValidation validation =
        validateMenuItem(menuCase.command, menuCase.represented, menuCase.hasKey, state);
    EXPECT_EQ(validation.enabled, menuCase.enabled);
    // Compares optionals, so nullopt and false do not match: an unchecked item cannot pass for one
    // without a check state.
    EXPECT_EQ(validation.checked, menuCase.checked);
}

// Rows are best read in pairs that differ in one condition. SavePhonePlan is enabled with a plan
// and disabled once showingManualEntry is set; with Copy and SelectAll in editCommands, Copy is
// enabled and Paste is not.
INSTANTIATE_TEST_SUITE_P(
    Rules, MenuValidation,
    ::testing::
        Values(
            MenuCase{"share_while_reading", MenuCommand::SharePhonePlan, kNone, false, reading, false, std::nullopt},
            MenuCase{"save_while_reading", MenuCommand::SavePhonePlan, kNone, true, reading, false, std::nullopt},
            MenuCase{"read_again_while_reading", MenuCommand::ReadThisMacAgain, kNone, true, reading, false,
                     std::nullopt},
            MenuCase{"assess_other_while_reading", MenuCommand::AssessDifferentModel, kNone, false, reading, false,
                     std::nullopt},
            MenuCase{"save_with_plan", MenuCommand::SavePhonePlan, kNone, true, unchanged, true, std::nullopt},
            MenuCase{"save_while_manual_sheet_open", MenuCommand::SavePhonePlan, kNone, true,
                     [](MenuState &state) { state.showingManualEntry = true; }, false, std::nullopt},
            MenuCase{"read_again_while_making_usb", MenuCommand::ReadThisMacAgain, kNone, true, makingUSB, false,
                     std::nullopt},
            MenuCase{"assess_other_while_making_usb", MenuCommand::AssessDifferentModel, kNone, false, makingUSB, false,
                     std::nullopt},
            MenuCase{"return_while_making_usb", MenuCommand::ReturnToThisMac, kNone, false,
                     [](MenuState &state) {
                         // With this flag alone the command is enabled, as
                         // return_with_manual_shown expects; clearing canChangeScenario as well
                         // must turn it off.
                         state.canReturnToDetected = true;
                         state.canChangeScenario = false;
                     },
                     false, std::nullopt},
            MenuCase{"section_while_making_usb", MenuCommand::ShowSection, kHealth, true, makingUSB, true, false},
            MenuCase{"view_section_after_engine_error", MenuCommand::ShowSection, kOverview, true, engineFailed, false,
                     true},
            MenuCase{"help_section_after_engine_error", MenuCommand::ShowSection, kTroubleshooting, false, engineFailed,
                     false, std::nullopt},
            MenuCase{"assess_other_after_engine_error", MenuCommand::AssessDifferentModel, kNone, false, engineFailed,
                     false, std::nullopt},
            MenuCase{"read_again_after_engine_error", MenuCommand::ReadThisMacAgain, kNone, true, engineFailed, true,
                     std::nullopt},
            MenuCase{"health_item_checked_while_shown", MenuCommand::ShowSection, kHealth, true, healthShown, true,
                     true},
            MenuCase{"overview_item_unchecked_while_health_shown", MenuCommand::ShowSection, kOverview, true,
                     healthShown, true, false},
            MenuCase{"help_item_never_checked", MenuCommand::ShowSection, kTroubleshooting, false,
                     [](MenuState &state) { state.section = AppSection::Troubleshooting; }, true, std::nullopt},
            MenuCase{"return_with_this_mac_shown", MenuCommand::ReturnToThisMac, kNone, false, unchanged, false,
                     std::nullopt},
            MenuCase{"return_with_manual_shown", MenuCommand::ReturnToThisMac, kNone, false, manualWithReading, true,
                     std::nullopt},
            MenuCase{"apple_guide_without_reference", MenuCommand::OpenAppleGuide, kNone, false,
                     [](MenuState &state) { state.planHasAppleGuide = false; }, false, std::nullopt},
            MenuCase{"apple_guide_with_reference", MenuCommand::OpenAppleGuide, kNone, false, unchanged, true,
                     std::nullopt},
            MenuCase{"updates_without_updater", MenuCommand::CheckForUpdates, kNone, false, unchanged, false,
                     std::nullopt},
            MenuCase{"updates_when_updater_can_check", MenuCommand::CheckForUpdates, kNone, false,
                     [](MenuState &state) {
                         state.updaterExists = true;
                         state.updaterCanCheck = true;
                     },
                     true, std::nullopt},
            MenuCase{"section_before_launch", MenuCommand::ShowSection, kOverview, true,
                     [](MenuState &state) { state = MenuState(); }, false, false},
            MenuCase{"read_again_before_launch", MenuCommand::ReadThisMacAgain, kNone, true,
                     [](MenuState &state) { state = MenuState(); }, false, std::nullopt},
            MenuCase{"quit_before_launch", MenuCommand::Quit, kNone, true,
                     [](MenuState &state) { state = MenuState(); }, true, std::nullopt},
            MenuCase{"feature_not_in_this_build", MenuCommand::CopyDiagnostics, kNone, false,
                     [](MenuState &state) { state.unavailable = {MenuCommand::CopyDiagnostics}; }, false, std::nullopt},
            MenuCase{"copy_without_a_control_that_copies", MenuCommand::Copy, kNone, true, unchanged, false,
                     std::nullopt},
            MenuCase{"copy_in_a_text_field", MenuCommand::Copy, kNone, true,
                     [](MenuState &state) { state.editCommands = {MenuCommand::Copy, MenuCommand::SelectAll}; }, true,
                     std::nullopt},
            MenuCase{"paste_in_a_read_only_field", MenuCommand::Paste, kNone, true,
                     [](MenuState &state) { state.editCommands = {MenuCommand::Copy, MenuCommand::SelectAll}; }, false,
                     std::nullopt},
            MenuCase{"item_without_action", MenuCommand::None, kNone, false, engineFailed, true, std::nullopt}),
    CaseName());

} // namespace
} // namespace corbelan

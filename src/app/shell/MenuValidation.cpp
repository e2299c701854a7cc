/*
 * Answers whether a menu item is enabled and checked from a snapshot of the application state,
 * without touching the menus or models. The command picks one rule in isEnabled, then
 * validateMenuItem adds the check mark and the veto of unavailable commands.
 */
#include "MenuValidation.h"

namespace corbelan {

namespace {

bool isEnabled(MenuCommand command, const MenuState &state)
{
    switch (command) {
    case MenuCommand::None:
        return true;
    case MenuCommand::CheckForUpdates:
        return state.launched && state.updaterExists && state.updaterCanCheck;
    case MenuCommand::SavePhonePlan:
    case MenuCommand::SharePhonePlan:
        return state.launched && state.hasPlanner && !state.scanning && !state.showingManualEntry;
    case MenuCommand::ReadThisMacAgain:
        return state.launched && !state.scanning && state.canChangeScenario;
    case MenuCommand::AssessDifferentModel:
        // An engine error blocks this command but not ReadThisMacAgain, so the Mac can still be
        // read again after one.
        return state.launched && !state.scanning && !state.hasEngineError && state.canChangeScenario;
    case MenuCommand::ReturnToThisMac:
        return state.launched && state.canReturnToDetected && state.canChangeScenario;
    case MenuCommand::ShowSection:
        return state.launched && state.hasAssessment;
    case MenuCommand::OpenAppleGuide:
        return state.launched && state.hasPlanner && state.planHasAppleGuide;
    case MenuCommand::Undo:
    case MenuCommand::Redo:
    case MenuCommand::Cut:
    case MenuCommand::Copy:
    case MenuCommand::Paste:
    case MenuCommand::Delete:
    case MenuCommand::SelectAll:
        return state.editCommands.contains(command);
    // A command without a rule above is enabled even before launch, so a new one that needs the
    // app model must get its own case.
    default:
        return true;
    }
}

} // namespace

MenuItemValidation validateMenuItem(MenuCommand command, const std::optional<QString> &represented,
                                    bool hasKeyEquivalent, const MenuState &state)
{
    MenuItemValidation validation;
    if (command == MenuCommand::ShowSection && hasKeyEquivalent) {
        // A View item gets true or false here, false also when it carries no section value; other
        // items keep no value.
        validation.checked = state.launched && represented.has_value() && *represented == rawValue(state.section);
    }
    validation.enabled = isEnabled(command, state) && !state.unavailable.contains(command);
    return validation;
}

} // namespace corbelan

#pragma once

#include "models/AppSection.h"

#include <QSet>
#include <QString>

#include <optional>

namespace corbelan {

// What a menu item asks for when chosen. Items the application answers itself come first; the
// rest are the standard window and editing commands, which act on the active window or the
// focused control.
enum class MenuCommand {
    None,
    ShowAbout,
    CheckForUpdates,
    ShowSettings,
    ShowPrivacySettings,
    ShowSection,
    SharePhonePlan,
    SavePhonePlan,
    ReadThisMacAgain,
    AssessDifferentModel,
    ReturnToThisMac,
    OpenAppleGuide,
    OpenSupport,
    EmailSupport,
    CopyDiagnostics,
    OpenPrivacyPolicy,
    Hide,
    Quit,
    CloseWindow,
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    Delete,
    SelectAll,
    ToggleSidebar,
    ToggleFullScreen,
    Minimize,
    Zoom,
    BringAllToFront,
};

// The state the enable rules read. `launched` is false until the app model exists; every rule
// that reads the app model or the updater then answers disabled.
struct MenuState
{
    bool launched = false;
    bool updaterExists = false;
    bool updaterCanCheck = false;
    bool hasPlanner = false;
    bool scanning = false;
    bool showingManualEntry = false;
    bool canChangeScenario = true;
    bool hasEngineError = false;
    bool canReturnToDetected = false;
    bool hasAssessment = false;
    bool planHasAppleGuide = false;
    AppSection section = AppSection::Overview;
    // The editing commands the focused control answers; the others are disabled.
    QSet<MenuCommand> editCommands;
    // Commands whose feature this build does not have yet; they stay disabled.
    QSet<MenuCommand> unavailable;

    bool operator==(const MenuState &) const = default;
};

// One item's answer: whether it is enabled, and for the View section items whether it carries
// the check mark (nothing for every other item).
struct MenuItemValidation
{
    bool enabled = true;
    std::optional<bool> checked;

    bool operator==(const MenuItemValidation &) const = default;
};

// The enable rules, tested in order on the item's command. `represented` is the raw section
// value a section item carries; the check mark goes only on section items with a key
// equivalent (the View items, not the Help ones).
[[nodiscard]] MenuItemValidation validateMenuItem(MenuCommand command, const std::optional<QString> &represented,
                                                  bool hasKeyEquivalent, const MenuState &state);

} // namespace corbelan

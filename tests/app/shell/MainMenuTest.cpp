/*
 * Checks the menu bar as a plain description and as live actions. The layout tests compare the
 * titles, keys and sections that mainMenuLayout() returns, without any widget. The last test
 * builds a MainMenu on a real menu bar with two callbacks, one that records chosen commands and
 * one that supplies the state, then changes that state and calls validate() to see the actions
 * follow.
 */
#include "shell/MainMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

// Separators become "-", so comparing one list checks the grouping as well as the order of the
// items.
QStringList titlesOf(const MenuSpec &menu)
{
    QStringList titles;
    for (const MenuItemSpec &item : menu.items)
        titles.append(item.isSeparator() ? QStringLiteral("-") : item.title);
    return titles;
}

// The result refers into `layout`, so callers keep the list in a local variable for as long as
// they use the menu. When nothing matches, the test is marked failed and an empty static menu is
// returned, which keeps the reference valid.
const MenuSpec &menuTitled(const QList<MenuSpec> &layout, const QString &title)
{
    for (const MenuSpec &menu : layout) {
        if (menu.title == title)
            return menu;
    }
    ADD_FAILURE() << "no menu " << title.toStdString();
    static const MenuSpec none;
    return none;
}

TEST(MainMenuLayout, HasTheMenusInOrderWithoutTheItemsThisSystemLacks)
{
    // All three places are given so that Help shows its support and privacy items too.
    const QList<MenuSpec> layout = mainMenuLayout(MenuPlaces{true, true, true});
    QStringList menus;
    for (const MenuSpec &menu : layout)
        menus.append(menu.title);
    EXPECT_EQ(menus, (QStringList{"Tessary", "File", "Edit", "View", "Assessment", "Window", "Help"}));
    EXPECT_EQ(titlesOf(menuTitled(layout, "Tessary")),
              (QStringList{"About Tessary", "Check for Updates…", "-", "Settings…", "-", "Hide Tessary", "-",
                           "Quit Tessary"}));
    EXPECT_EQ(titlesOf(menuTitled(layout, "File")), (QStringList{"Share Plan…", "Save a Copy…", "-", "Close Window"}));
    EXPECT_EQ(titlesOf(menuTitled(layout, "Assessment")),
              (QStringList{"Read This Mac Again", "Assess a Different Model…", "Return to This Mac"}));
    EXPECT_EQ(titlesOf(menuTitled(layout, "Help")),
              (QStringList{"Troubleshooting Topics", "Evidence & Sources", "Privacy and Local Data…", "-",
                           "Apple: Download and Install macOS", "-", "Tessary Support", "Email Support…",
                           "Copy Diagnostics for Support", "Tessary Privacy Policy"}));
}

TEST(MainMenuLayout, ViewListsTheSectionsWithTheirDigitsThenTheViewCommands)
{
    const QList<MenuSpec> layout = mainMenuLayout();
    const MenuSpec &view = menuTitled(layout, "View");
    EXPECT_EQ(titlesOf(view),
              (QStringList{"Overview", "Health", "Preparation", "Installer USB", "Troubleshooting",
                           "Evidence & Sources", "Downloads", "-", "Toggle Sidebar", "Enter Full Screen"}));
    // The digits do not follow the order on screen: Health is second in the menu but has Ctrl+7,
    // and Preparation, third, has Ctrl+2.
    const QStringList keys{"Ctrl+1", "Ctrl+7", "Ctrl+2", "Ctrl+6", "Ctrl+3", "Ctrl+4", "Ctrl+5"};
    const QStringList raw{"overview",        "health",   "preparation", "installerUSB",
                          "troubleshooting", "evidence", "downloads"};
    // Seven sections come before the separator, so the loop ends there and leaves out the two view
    // commands.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(view.items.at(i).key.toString(), keys.at(i));
        EXPECT_EQ(view.items.at(i).represented, raw.at(i));
    }
    // The Help section items carry a section but no key, so they never get the check mark.
    const MenuSpec &help = menuTitled(layout, "Help");
    EXPECT_TRUE(help.items.at(0).key.isEmpty());
    EXPECT_EQ(help.items.at(0).represented, QStringLiteral("troubleshooting"));
}

TEST(MainMenu, ChoosingAnItemPerformsItsCommandAndValidationMarksTheShownSection)
{
    QMenuBar bar;
    // The state callback captures this by reference, so later changes to it are what the next
    // validate() reads.
    MenuState state;
    state.launched = true;
    state.hasAssessment = true;
    state.section = AppSection::Health;
    QList<std::pair<MenuCommand, std::optional<QString>>> performed;
    MainMenu menu(
        &bar,
        [&](MenuCommand command, const std::optional<QString> &represented) {
            performed.append({command, represented});
        },
        [&] { return state; });

    // Several items share ShowSection, and the section's raw name tells them apart.
    QAction *health = menu.action(MenuCommand::ShowSection, QStringLiteral("health"));
    QAction *overview = menu.action(MenuCommand::ShowSection, QStringLiteral("overview"));
    ASSERT_TRUE(health && overview);
    // No validate() has been called here, so the check marks must already be right once the menu
    // is built.
    EXPECT_TRUE(health->isChecked());
    EXPECT_FALSE(overview->isChecked());

    // trigger() does nothing on a disabled action, so this also needs Overview to be enabled. The
    // command must arrive exactly once, together with its section.
    overview->trigger();
    ASSERT_EQ(performed.size(), 1);
    EXPECT_EQ(performed.first().first, MenuCommand::ShowSection);
    EXPECT_EQ(performed.first().second, QStringLiteral("overview"));

    // Without an assessment and during a scan, Health and reading the Mac again must be off, while
    // Quit stays available.
    state.hasAssessment = false;
    state.scanning = true;
    menu.validate();
    EXPECT_FALSE(health->isEnabled());
    EXPECT_FALSE(menu.action(MenuCommand::ReadThisMacAgain)->isEnabled());
    EXPECT_TRUE(menu.action(MenuCommand::Quit)->isEnabled());
    EXPECT_EQ(menu.action(MenuCommand::ShowSettings)->shortcut().toString(), QStringLiteral("Ctrl+,"));
}

} // namespace
} // namespace corbelan

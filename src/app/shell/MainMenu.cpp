/*
 * Describes the menu bar as plain data and then turns that data into Qt menus and actions.
 * mainMenuLayout() returns the rows, and the MainMenu constructor makes an action for each row
 * that is not a separator, storing its command and optional represented value as properties.
 * Triggering an action calls the perform callback, while validate() reads those properties back to
 * set the enabled and checked states from the current MenuState.
 */
#include "MainMenu.h"

#include "Identifiers.h"
#include "design/ThemePalette.h"
#include "models/AppBrand.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace corbelan {

namespace {

// These property names link the constructor, which writes them, with validate() and action(),
// which read them.
const char *const kCommandProperty = "corbelanMenuCommand";
const char *const kRepresentedProperty = "corbelanMenuRepresented";

MenuItemSpec item(const char *title, MenuCommand command, const QKeySequence &key = {})
{
    return {QString::fromUtf8(title), command, key, std::nullopt};
}

// A default-constructed spec stands for a separator; the constructor below recognises it through
// isSeparator().
MenuItemSpec separator()
{
    return {};
}

// On macOS Qt maps ControlModifier to the Command key, so these are Command shortcuts there.
QKeySequence command(Qt::Key key, Qt::KeyboardModifiers extra = {})
{
    return QKeySequence(QKeyCombination(Qt::ControlModifier | extra, key));
}

QList<MenuItemSpec> viewItems()
{
    QList<MenuItemSpec> items;
    for (const AppSection section : allAppSections()) {
        // The cast from character to Qt::Key works for digits and capital letters, whose key codes
        // equal their character codes: '1' is 0x31 and so is Key_1. A lower-case letter would not
        // match, as 'a' is 0x61 and Key_A is 0x41.
        items.append({title(section), MenuCommand::ShowSection,
                      QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key(keyEquivalent(section).unicode()))),
                      rawValue(section)});
    }
    items.append(separator());
    // Control and command together: on this system's keyboards the second modifier is Meta.
    items.append(item("Toggle Sidebar", MenuCommand::ToggleSidebar, command(Qt::Key_S, Qt::MetaModifier)));
    items.append(item("Enter Full Screen", MenuCommand::ToggleFullScreen, command(Qt::Key_F, Qt::MetaModifier)));
    return items;
}

} // namespace

MenuPlaces MenuPlaces::configured()
{
    return {AppBrand::support().has_value(), AppBrand::supportEmail().has_value(), AppBrand::privacy().has_value()};
}

QString menuText(const QString &title)
{
    // Qt reads a single "&" in menu text as a mnemonic marker, so "Evidence & Sources" must be
    // passed as "Evidence && Sources" to show its ampersand. The copy is needed because replace()
    // edits in place.
    return QString(title).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QList<MenuSpec> mainMenuLayout(const MenuPlaces &places)
{
    // These two rows repeat commands from the View menu but carry no key, and that difference
    // keeps them from being checkable below.
    const MenuItemSpec troubleshootingHelp{
        QStringLiteral("Troubleshooting Topics"), MenuCommand::ShowSection, {}, rawValue(AppSection::Troubleshooting)};
    const MenuItemSpec evidenceHelp{
        QStringLiteral("Evidence & Sources"), MenuCommand::ShowSection, {}, rawValue(AppSection::Evidence)};
    QList<MenuItemSpec> help{troubleshootingHelp,
                             evidenceHelp,
                             item("Privacy and Local Data…", MenuCommand::ShowPrivacySettings),
                             separator(),
                             item("Apple: Download and Install macOS", MenuCommand::OpenAppleGuide),
                             separator()};
    if (places.supportSite)
        help.append(item("Tessary Support", MenuCommand::OpenSupport, command(Qt::Key_Question)));
    if (places.supportEmail)
        help.append(item("Email Support…", MenuCommand::EmailSupport));
    // Added whatever the places are, so the separator before it is never the last row of the menu.
    help.append(item("Copy Diagnostics for Support", MenuCommand::CopyDiagnostics));
    if (places.privacyPolicy)
        help.append(item("Tessary Privacy Policy", MenuCommand::OpenPrivacyPolicy));
    return {
        {QStringLiteral("Tessary"),
         QStringLiteral("menu-application"),
         {item("About Tessary", MenuCommand::ShowAbout), item("Check for Updates…", MenuCommand::CheckForUpdates),
          separator(), item("Settings…", MenuCommand::ShowSettings, command(Qt::Key_Comma)), separator(),
          item("Hide Tessary", MenuCommand::Hide, command(Qt::Key_H)), separator(),
          item("Quit Tessary", MenuCommand::Quit, command(Qt::Key_Q))}},
        {QStringLiteral("File"),
         QStringLiteral("menu-file"),
         {item("Share Plan…", MenuCommand::SharePhonePlan),
          item("Save a Copy…", MenuCommand::SavePhonePlan, command(Qt::Key_S)), separator(),
          item("Close Window", MenuCommand::CloseWindow, command(Qt::Key_W))}},
        {QStringLiteral("Edit"),
         QStringLiteral("menu-edit"),
         {item("Undo", MenuCommand::Undo, command(Qt::Key_Z)),
          item("Redo", MenuCommand::Redo, command(Qt::Key_Z, Qt::ShiftModifier)), separator(),
          item("Cut", MenuCommand::Cut, command(Qt::Key_X)), item("Copy", MenuCommand::Copy, command(Qt::Key_C)),
          item("Paste", MenuCommand::Paste, command(Qt::Key_V)), item("Delete", MenuCommand::Delete),
          item("Select All", MenuCommand::SelectAll, command(Qt::Key_A))}},
        {QStringLiteral("View"), QStringLiteral("menu-view"), viewItems()},
        {QStringLiteral("Assessment"),
         QStringLiteral("menu-assessment"),
         {item("Read This Mac Again", MenuCommand::ReadThisMacAgain, command(Qt::Key_R)),
          item("Assess a Different Model…", MenuCommand::AssessDifferentModel),
          item("Return to This Mac", MenuCommand::ReturnToThisMac)}},
        {QStringLiteral("Window"),
         QStringLiteral("menu-window"),
         {item("Minimize", MenuCommand::Minimize, command(Qt::Key_M)), item("Zoom", MenuCommand::Zoom), separator(),
          item("Bring All to Front", MenuCommand::BringAllToFront)}},
        {QStringLiteral("Help"), QStringLiteral("menu-help"), help},
    };
}

// The state callback is called before this constructor returns, through validate(), so it must
// already be usable when passed in.
MainMenu::MainMenu(QMenuBar *bar, Perform perform, std::function<MenuState()> state, QObject *parent)
    : QObject(parent)
    , m_perform(std::move(perform))
    , m_state(std::move(state))
{
    bar->setObjectName(QStringLiteral("main-menu"));
    followThemePalette(bar, Theme::Color::sidebar);
    for (const MenuSpec &menuSpec : mainMenuLayout()) {
        QMenu *menu = bar->addMenu(menuText(menuSpec.title));
        menu->setObjectName(menuSpec.identifier);
        followThemePalette(menu, Theme::Color::surface);
        // Enable rules are applied again each time a menu opens, as on a system-wide menu bar.
        connect(menu, &QMenu::aboutToShow, this, &MainMenu::validate);
        for (const MenuItemSpec &row : menuSpec.items) {
            if (row.isSeparator()) {
                menu->addSeparator();
                continue;
            }
            QAction *action = menu->addAction(menuText(row.title));
            // The name comes from the unescaped title: "Save a Copy…" gives "menu-save-a-copy".
            action->setObjectName(QStringLiteral("menu-") + kebabCase(row.title));
            action->setShortcut(row.key);
            action->setShortcutContext(Qt::ApplicationShortcut);
            // Without this, Qt on macOS would move items such as About, Settings and Quit by their
            // text, and the menus would no longer match the layout.
            action->setMenuRole(QAction::NoRole);
            action->setProperty(kCommandProperty, int(row.command));
            if (row.represented) {
                // Set only when the row has a value, so validate() and action() can take an
                // invalid property to mean that there is none.
                action->setProperty(kRepresentedProperty, *row.represented);
                action->setCheckable(!row.key.isEmpty());
            }
            // Copied for the lambda, because `row` refers into a temporary layout that is gone
            // once the loop ends.
            const MenuCommand command = row.command;
            const std::optional<QString> represented = row.represented;
            connect(action, &QAction::triggered, this,
                    [this, command, represented] { m_perform(command, represented); });
            m_actions.append(action);
        }
    }
    // A shortcut can fire before any menu has been opened, so the enabled states must be right
    // from the start.
    validate();
}

void MainMenu::validate()
{
    // One state is read for the whole pass, so all the actions are judged against the same moment.
    const MenuState state = m_state();
    for (QAction *action : std::as_const(m_actions)) {
        const auto command = MenuCommand(action->property(kCommandProperty).toInt());
        const QVariant representedValue = action->property(kRepresentedProperty);
        const std::optional<QString> represented =
            representedValue.isValid() ? std::optional<QString>(representedValue.toString()) : std::nullopt;
        // Whether the action has a shortcut is passed along because a View row and a Help row can
        // share command and represented value and differ only in that.
        const MenuItemValidation validation =
            validateMenuItem(command, represented, !action->shortcut().isEmpty(), state);
        // Qt flips a checkable action's mark when it is triggered, so the mark is set again from
        // the state. An empty result leaves it as it is.
        if (validation.checked)
            action->setChecked(*validation.checked);
        action->setEnabled(validation.enabled);
    }
}

// Returns the first match in menu order, so a section in both View and Help yields its View
// action. Without a represented value the command alone decides, and a row left out of the layout,
// such as OpenSupport without a support site, gives null.
QAction *MainMenu::action(MenuCommand command, const std::optional<QString> &represented) const
{
    for (QAction *candidate : m_actions) {
        if (MenuCommand(candidate->property(kCommandProperty).toInt()) != command)
            continue;
        const QVariant value = candidate->property(kRepresentedProperty);
        if (!represented || (value.isValid() && value.toString() == *represented))
            return candidate;
    }
    return nullptr;
}

} // namespace corbelan

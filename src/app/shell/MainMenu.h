#pragma once

#include "MenuValidation.h"

#include <QKeySequence>
#include <QList>
#include <QObject>

#include <functional>

class QAction;
class QMenuBar;

namespace corbelan {

// One row of a menu: an item, or a separator when the title is empty.
struct MenuItemSpec
{
    QString title;
    MenuCommand command = MenuCommand::None;
    QKeySequence key;
    // The raw section value of the section items; nothing for every other item.
    std::optional<QString> represented;

    [[nodiscard]] bool isSeparator() const { return title.isEmpty(); }
    bool operator==(const MenuItemSpec &) const = default;
};

struct MenuSpec
{
    QString title;
    QString identifier;
    QList<MenuItemSpec> items;
};

// Which of the maker's places the build names for real; an item that would open a missing one
// is left out.
struct MenuPlaces
{
    bool supportSite = false;
    bool supportEmail = false;
    bool privacyPolicy = false;

    // The places this build names.
    [[nodiscard]] static MenuPlaces configured();
};

// The menu bar's menus in order: the application menu, File, Edit, View, Assessment, Window and
// Help. Items this system has no use for (the services menu, hiding or showing other
// applications) are not in it.
[[nodiscard]] QList<MenuSpec> mainMenuLayout(const MenuPlaces &places = MenuPlaces::configured());

// A title as a menu shows it: an ampersand stays an ampersand instead of marking an accelerator.
[[nodiscard]] QString menuText(const QString &title);

// The application's menu bar, built once from the layout. Choosing an item hands its command and
// represented value to `perform`; validate() applies the enable rules and check marks to every
// item from the state `state` gives. Key equivalents work in every window of the application.
class MainMenu final : public QObject
{
    Q_OBJECT

public:
    using Perform = std::function<void(MenuCommand, const std::optional<QString> &represented)>;

    MainMenu(QMenuBar *bar, Perform perform, std::function<MenuState()> state, QObject *parent = nullptr);

    void validate();

    // The item for a command (and represented section); the first one when several match.
    [[nodiscard]] QAction *action(MenuCommand command, const std::optional<QString> &represented = std::nullopt) const;
    [[nodiscard]] QList<QAction *> actions() const { return m_actions; }

private:
    Perform m_perform;
    std::function<MenuState()> m_state;
    QList<QAction *> m_actions;
};

} // namespace corbelan

/*
 * Checks the editing commands first on single widgets, then through a launched program's Edit
 * menu, and ends with the wording and layout of the menu itself. The widget tests ask what a
 * focused object offers, send it commands and look at the field's text. In the whole-program test
 * the order matters: the window is made active, the focus is moved, validate() refreshes the
 * actions, and only then is their enabled state read.
 */
#include "shell/EditCommands.h"
#include "shell/MainMenu.h"

#include "app/AppTesting.h"
#include "design/TextField.h"
#include "shell/DetailRootView.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"
#include "shell/ManualEntrySheet.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

// Serves both as the full answer expected of a writable control and as the list of commands tried
// on controls that must refuse them.
const QSet<MenuCommand> kAllEditing{MenuCommand::Undo,  MenuCommand::Redo,   MenuCommand::Cut,      MenuCommand::Copy,
                                    MenuCommand::Paste, MenuCommand::Delete, MenuCommand::SelectAll};

TEST(EditCommands, OnlyTextControlsAnswerThem)
{
    QLineEdit field;
    EXPECT_EQ(EditCommands::available(&field), kAllEditing);
    QPlainTextEdit text;
    EXPECT_EQ(EditCommands::available(&text), kAllEditing);

    // Read-only takes away the commands that would change the text, so seven shrink to the two
    // that only read or select.
    field.setReadOnly(true);
    EXPECT_EQ(EditCommands::available(&field), (QSet<MenuCommand>{MenuCommand::Copy, MenuCommand::SelectAll}));

    // A button, a label (a page's text) or no focus at all: nothing to edit, nothing sent.
    QPushButton button;
    QLabel label(QStringLiteral("Evidence & Sources"));
    // The element type is spelled out because a button, a label and nullptr share no type the
    // compiler could deduce. The nullptr stands for no focus.
    for (QObject *focus : std::initializer_list<QObject *>{&button, &label, nullptr}) {
        EXPECT_TRUE(EditCommands::available(focus).isEmpty());
        for (const MenuCommand command : kAllEditing)
            EXPECT_FALSE(EditCommands::perform(focus, command));
    }
}

TEST(EditCommands, ActOnTheFieldsText)
{
    QLineEdit field(QStringLiteral("MacBookPro11,3"));
    ASSERT_TRUE(EditCommands::perform(&field, MenuCommand::SelectAll));
    EXPECT_EQ(field.selectedText(), QStringLiteral("MacBookPro11,3"));
    // Delete works on the selection the step before left, so the whole text goes, and a single
    // Undo has to bring it back.
    ASSERT_TRUE(EditCommands::perform(&field, MenuCommand::Delete));
    EXPECT_TRUE(field.text().isEmpty());
    ASSERT_TRUE(EditCommands::perform(&field, MenuCommand::Undo));
    EXPECT_EQ(field.text(), QStringLiteral("MacBookPro11,3"));

    field.setReadOnly(true);
    // With text selected, the refusal below can only come from the read-only state, not from
    // having nothing to delete.
    field.selectAll();
    EXPECT_FALSE(EditCommands::perform(&field, MenuCommand::Delete));
    EXPECT_EQ(field.text(), QStringLiteral("MacBookPro11,3"));
}

// Messages Qt logs while a test runs.
class LoggedMessages
{
public:
    LoggedMessages()
    {
        // The list is in place before the handler is installed, so the first message already has
        // somewhere to go. The destructor undoes the two steps in reverse.
        s_messages = &m_messages;
        s_previous = qInstallMessageHandler(&record);
    }
    ~LoggedMessages()
    {
        qInstallMessageHandler(s_previous);
        s_messages = nullptr;
    }
    // A copy would restore the handler a second time and clear the pointer while the first object
    // still collects.
    LoggedMessages(const LoggedMessages &) = delete;
    LoggedMessages &operator=(const LoggedMessages &) = delete;

    [[nodiscard]] const QStringList &messages() const { return m_messages; }

private:
    // Qt takes a plain function pointer, which cannot carry an object, so the list is reached
    // through the static pointer. Messages are kept here and not passed on to the previous
    // handler.
    static void record(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (s_messages)
            s_messages->append(message);
    }

    QStringList m_messages;
    // There is one slot for the list and one for the previous handler, so two of these objects
    // must not be alive at once.
    static inline QStringList *s_messages = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
};

TEST(EditCommands, TheEditMenuFollowsTheFocusedControlOfTheWindow)
{
    testing::LaunchedApp app;
    app.setup.runJobs();
    QCoreApplication::processEvents();
    MainWindow *window = app.delegate.mainWindow()->window();
    // Qt reports a focus widget only in the active window, so activation comes before setFocus().
    QApplication::setActiveWindow(window);
    QWidget *link = window->findChild<QWidget *>(QStringLiteral("overview-plan-another"));
    ASSERT_NE(link, nullptr);
    link->setFocus(Qt::TabFocusReason);
    app.delegate.menu()->validate();
    QAction *copy = app.delegate.menu()->action(MenuCommand::Copy);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isEnabled());
    {
        LoggedMessages logged;
        // Sent straight to the delegate, because a disabled action would not trigger. With a focus
        // that holds no editable text, both commands must pass without Qt logging anything.
        app.delegate.perform(MenuCommand::Copy, std::nullopt);
        app.delegate.perform(MenuCommand::SelectAll, std::nullopt);
        EXPECT_TRUE(logged.messages().isEmpty()) << logged.messages().join(QLatin1Char('\n')).toStdString();
    }

    // In the manual-entry sheet's field the commands are there and act.
    app.model().beginManualEntry();
    ManualEntrySheet *sheet = window->findChild<DetailRootView *>()->sheet();
    ASSERT_NE(sheet, nullptr);
    // The focus has to move to the sheet's own field, so the sheet becomes the active window
    // first.
    QApplication::setActiveWindow(sheet);
    sheet->modelField()->setFocus(Qt::TabFocusReason);
    app.delegate.menu()->validate();
    EXPECT_TRUE(copy->isEnabled());
    app.delegate.perform(MenuCommand::SelectAll, std::nullopt);
    EXPECT_EQ(sheet->modelField()->selectedText(), QStringLiteral("MacBookPro11,3"));
}

TEST(MainMenuText, ShowsAnAmpersandAsItself)
{
    // Qt reads a single ampersand in menu text as the mark of an accelerator key and a doubled one
    // as the character itself.
    EXPECT_EQ(menuText(QStringLiteral("Evidence & Sources")), QStringLiteral("Evidence && Sources"));
    QMenuBar bar;
    MainMenu menu(
        &bar, [](MenuCommand, const std::optional<QString> &) {}, [] { return MenuState(); });
    for (QAction *action : menu.actions()) {
        if (action->property("corbelanMenuRepresented").toString() != QLatin1String("evidence"))
            continue;
        // What the menu draws: the text with accelerator marks taken out.
        EXPECT_EQ(action->iconText(), QStringLiteral("Evidence & Sources"));
    }
    // Needs the evidence item to exist even if the loop above met no match.
    EXPECT_NE(menu.action(MenuCommand::ShowSection, QStringLiteral("evidence")), nullptr);
}

TEST(MainMenuLayout, LeavesOutWhatWouldOpenAPlaceTheBuildDoesNotName)
{
    const auto helpTitles = [](const MenuPlaces &places) {
        QStringList titles;
        for (const MenuSpec &menu : mainMenuLayout(places)) {
            if (menu.title == QLatin1String("Help")) {
                for (const MenuItemSpec &item : menu.items)
                    titles << item.title;
            }
        }
        return titles;
    };
    // With no place named, the three items that would open one are gone, while copying diagnostics
    // needs no place and stays.
    const QStringList none = helpTitles(MenuPlaces{});
    for (const char *title : {"Tessary Support", "Email Support…", "Tessary Privacy Policy"})
        EXPECT_FALSE(none.contains(QString::fromUtf8(title))) << title;
    EXPECT_TRUE(none.contains(QStringLiteral("Copy Diagnostics for Support")));
    const QStringList all = helpTitles(MenuPlaces{true, true, true});
    for (const char *title : {"Tessary Support", "Email Support…", "Tessary Privacy Policy"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(title))) << title;
    // This build names only placeholder addresses.
    EXPECT_EQ(helpTitles(MenuPlaces::configured()), none);
}

} // namespace
} // namespace corbelan

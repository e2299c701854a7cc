/*
 * Checks the settings window: how saved preparation is counted and cleared, which pane is shown,
 * whether texts and buttons fit, and what is said when settings can't be written. The privacy
 * tests build that pane alone over a launched app with answer files on disk, while the window
 * tests go through the app delegate as a user would. Widgets are found by object name, so a
 * renamed widget has to be renamed here too. Running the app's jobs finishes the reading of the
 * Mac, and some changes reach a pane only when events are processed after that.
 */
#include "CaseName.h"
#include "app/AppTesting.h"
#include "app/LayoutChecks.h"
#include "design/Announcer.h"
#include "design/NativeButton.h"
#include "design/NativeCheckbox.h"
#include "design/ThemedLabel.h"
#include "foundation/AtomicFile.h"
#include "models/Preferences.h"
#include "settings/PrivacySettingsView.h"
#include "settings/SettingsWindowController.h"

#include <QDir>
#include <QFile>
#include <QMainWindow>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

struct CountCase
{
    const char *name;
    qsizetype count;
    const char *text;
};

class SavedScenarioCount : public ::testing::TestWithParam<CountCase>
{
};

TEST_P(SavedScenarioCount, UsesTheSingularOnlyForOne)
{
    EXPECT_EQ(savedScenarioText(GetParam().count), QString::fromUtf8(GetParam().text));
}

// Zero takes the plural like two does, which a check for "more than one" would get wrong.
INSTANTIATE_TEST_SUITE_P(Counts, SavedScenarioCount,
                         ::testing::Values(CountCase{"none", 0, "0 saved scenarios"},
                                           CountCase{"one", 1, "1 saved scenario"},
                                           CountCase{"two", 2, "2 saved scenarios"}),
                         CaseName());

TEST(ClearSavedPreparationTexts, SayWhatIsRemovedAndWhatHappened)
{
    // The noun follows the count inside the longer sentence too: 1 gives "scenario" and 3 gives
    // "scenarios".
    EXPECT_EQ(clearConfirmationText(1),
              QStringLiteral("This removes your confirmations for 1 saved scenario. Phone plans you’ve saved aren’t "
                             "affected. This can’t be undone."));
    EXPECT_EQ(clearConfirmationText(3),
              QStringLiteral("This removes your confirmations for 3 saved scenarios. Phone plans you’ve saved aren’t "
                             "affected. This can’t be undone."));
    // The number is how many were removed, so 0 means that the clearing ran and found nothing.
    EXPECT_EQ(clearResultText(2), QStringLiteral("Saved preparation cleared."));
    EXPECT_EQ(clearResultText(0), QStringLiteral("Nothing to clear."));
}

class PrivacyPane : public ::testing::Test
{
protected:
    PrivacyPane()
    {
        // The jobs of the start run first and the announcements are dropped after them, so what a
        // test finds later comes from its own steps.
        app.setup.runJobs();
        Announcer::clearRecent();
    }

    // One file for each key, and the pane's count is the number of such files. The tests call this
    // before they build the pane, so that its first count includes them.
    void saveScenarios(const QStringList &keys)
    {
        // The folder may not exist yet, and writing the files needs it.
        QDir().mkpath(app.setup.answersFolder());
        for (const QString &key : keys)
            writeFileAtomically(QDir(app.setup.answersFolder()).filePath(key + QStringLiteral(".json")), "{}");
    }

    QString text(PrivacySettingsView &pane, const char *identifier)
    {
        // A label that is hidden or not found gives an empty text. isHidden() is asked and not
        // isVisible(), because the pane itself isn't shown in these tests and isVisible() would be
        // false for all its labels.
        const auto *label = pane.findChild<ThemedLabel *>(QString::fromLatin1(identifier));
        return label && !label->isHidden() ? label->text() : QString();
    }

    LaunchedApp app;
    QMainWindow host; // announcements need a window
};

TEST_F(PrivacyPane, CountsClearsAfterConfirmationAndAnnounces)
{
    host.show();
    saveScenarios({QStringLiteral("v1_detected_one"), QStringLiteral("v1_manual_two")});
    PrivacySettingsView pane(app.model());
    QStringList asked;
    // Takes the place of the dialog: it keeps the question for the check below and answers yes.
    pane.setConfirmation([&](const QString &informative) {
        asked.append(informative);
        return true;
    });
    EXPECT_EQ(text(pane, "settings-saved-count"), QStringLiteral("2 saved scenarios"));
    auto *clear = pane.findChild<NativeButton *>(QStringLiteral("settings-clear-data"));
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(clear->isEnabled());
    EXPECT_TRUE(pane.findChild<NativeButton *>(QStringLiteral("settings-reveal-data"))->isEnabled());
    // The Finder is a Mac's file manager only.
    EXPECT_EQ(pane.findChild<NativeButton *>(QStringLiteral("settings-reveal-data"))->title(),
              QStringLiteral("Show in File Manager"));

    // The whole round is done when activate() returns: the question with the count of 2, the
    // removal, the new count, the result and its announcement.
    clear->activate();
    EXPECT_EQ(asked, QStringList{clearConfirmationText(2)});
    EXPECT_EQ(text(pane, "settings-clear-result"), QStringLiteral("Saved preparation cleared."));
    EXPECT_EQ(text(pane, "settings-saved-count"), QStringLiteral("0 saved scenarios"));
    EXPECT_FALSE(clear->isEnabled());
    ASSERT_FALSE(Announcer::recent().isEmpty());
    EXPECT_EQ(Announcer::recent().last().message, QStringLiteral("Saved preparation cleared."));
}

TEST_F(PrivacyPane, FilesRemovedElsewhereLeaveNothingToClear)
{
    host.show();
    saveScenarios({QStringLiteral("v1_detected_one")});
    PrivacySettingsView pane(app.model());
    pane.setConfirmation([](const QString &) { return true; });
    EXPECT_EQ(text(pane, "settings-saved-count"), QStringLiteral("1 saved scenario"));
    // Removed behind the pane's back, after it counted one file. Clearing then goes by what is
    // really there, not by that count.
    ASSERT_TRUE(QFile::remove(QDir(app.setup.answersFolder()).filePath(QStringLiteral("v1_detected_one.json"))));
    pane.clearSavedPreparation();
    EXPECT_EQ(text(pane, "settings-clear-result"), QStringLiteral("Nothing to clear."));
    EXPECT_EQ(Announcer::recent().last().message, QStringLiteral("Nothing to clear."));
}

TEST_F(PrivacyPane, CancelChangesNothingAndAnnouncesNothing)
{
    host.show();
    saveScenarios({QStringLiteral("v1_detected_one")});
    PrivacySettingsView pane(app.model());
    pane.setConfirmation([](const QString &) { return false; });
    // The answer was no, so the file still counts, the result label stays empty and there is
    // nothing to announce.
    pane.clearSavedPreparation();
    EXPECT_EQ(pane.savedCount(), 1);
    EXPECT_EQ(text(pane, "settings-clear-result"), QString());
    EXPECT_TRUE(Announcer::recent().isEmpty());
}

TEST_F(PrivacyPane, AFirstStartHasNothingToClearOrShow)
{
    // No files are saved, and no host window is shown because this test expects no announcement.
    PrivacySettingsView pane(app.model());
    EXPECT_EQ(text(pane, "settings-saved-count"), QStringLiteral("0 saved scenarios"));
    EXPECT_FALSE(pane.findChild<NativeButton *>(QStringLiteral("settings-clear-data"))->isEnabled());
    EXPECT_FALSE(pane.findChild<NativeButton *>(QStringLiteral("settings-reveal-data"))->isEnabled());
}

// Every button of the Privacy pane gets the width its title needs inside the window.
TEST(SettingsWindow, PrivacyButtonsAreWhole)
{
    LaunchedApp app;
    app.setup.runJobs();
    // The menu command opens the window as well as choosing the pane, so settings() can be used
    // right after it.
    app.delegate.perform(MenuCommand::ShowPrivacySettings, std::nullopt);
    QMainWindow *window = app.delegate.settings()->window();
    // Sizes mean something only after the layout has run.
    layOut(*window);
    for (const char *identifier : {"settings-reveal-data", "settings-clear-data"}) {
        SCOPED_TRACE(identifier);
        const auto *button = window->findChild<NativeButton *>(QString::fromLatin1(identifier));
        ASSERT_NE(button, nullptr);
        // A button can be cut in two ways: it is narrower than its title needs, or it is wide
        // enough but reaches past the window's edge. The size hint shows the first, the part
        // inside the window the second.
        EXPECT_GE(button->width(), button->sizeHint().width());
        EXPECT_EQ(shownPart(*button, *window).size(), button->size()) << "cut by the window";
    }
    EXPECT_EQ(clippedLabelTexts(*window), "");
}

// Each pane gives every label the room its text needs in the window as it opens.
TEST(SettingsWindow, EveryPaneGivesItsLabelsTheirRoom)
{
    LaunchedApp app;
    app.setup.runJobs();
    app.delegate.showSettings();
    SettingsWindowController *settings = app.delegate.settings();
    ASSERT_NE(settings, nullptr);
    for (const auto pane : {SettingsWindowController::Pane::General, SettingsWindowController::Pane::Appearance,
                            SettingsWindowController::Pane::Privacy}) {
        SCOPED_TRACE(int(pane));
        settings->show(pane);
        layOut(*settings->window());
        // Stops here if the pane didn't change, since the label check would otherwise measure the
        // wrong one.
        ASSERT_EQ(settings->currentPane(), pane);
        EXPECT_EQ(clippedLabelTexts(*settings->window()), "");
    }
}

TEST(SettingsWindow, ShowsTheRequestedPaneAndKeepsTheLastOne)
{
    LaunchedApp app;
    // Opened before the jobs run, to catch the window while the Mac is still being read.
    app.delegate.showSettings();
    SettingsWindowController *settings = app.delegate.settings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->window()->objectName(), QStringLiteral("settings-window"));
    EXPECT_EQ(settings->window()->windowTitle(), QStringLiteral("Tessary Settings"));
    EXPECT_EQ(settings->currentPane(), SettingsWindowController::Pane::General);
    // Reading this Mac is under way: the settings button waits for it.
    auto *rescan = settings->window()->findChild<NativeButton *>(QStringLiteral("settings-rescan"));
    ASSERT_NE(rescan, nullptr);
    EXPECT_FALSE(rescan->isEnabled());
    // The pane follows the Mac family: the finished reading shows on the next turn.
    app.setup.runJobs();
    QCoreApplication::processEvents();
    EXPECT_TRUE(rescan->isEnabled());

    app.delegate.perform(MenuCommand::ShowPrivacySettings, std::nullopt);
    EXPECT_EQ(settings->currentPane(), SettingsWindowController::Pane::Privacy);
    // Opening the settings without naming a pane keeps the last one, and the controller stays the
    // same, so the pointer taken above is still good.
    app.delegate.showSettings();
    EXPECT_EQ(settings->currentPane(), SettingsWindowController::Pane::Privacy);
    EXPECT_EQ(app.delegate.settings(), settings);
    // An index that belongs to no pane gives an empty result rather than a default pane.
    EXPECT_EQ(SettingsWindowController::paneFromIndex(3), std::nullopt);
    // Without in-app updates the Updates row would offer the download page, but this build names
    // only a placeholder site: there is nothing to open, so no button.
    EXPECT_EQ(settings->window()->findChild<NativeButton *>(QStringLiteral("settings-check-updates")), nullptr);
    EXPECT_EQ(settings->window()->findChild<QWidget *>(QStringLiteral("settings-automatic-updates")), nullptr);
}

// Settings that can't be written are said once, in the General pane, with the file's place; the
// choice stays in effect, and the notice goes once writing works again.
TEST(SettingsWindow, SaysOnceThatSettingsCantBeSavedAndWhere)
{
    LaunchedApp app;
    app.delegate.showSettings();
    QWidget *window = app.delegate.settings()->window();
    auto *notice = window->findChild<ThemedLabel *>(QStringLiteral("settings-save-failure"));
    auto *remember = window->findChild<NativeCheckbox *>(QStringLiteral("settings-remember-target"));
    ASSERT_NE(notice, nullptr);
    ASSERT_NE(remember, nullptr);
    EXPECT_TRUE(notice->isHidden());

    const QString file = app.setup.folder.filePath(QStringLiteral("defaults.json"));
    // A folder in the file's place makes each save fail. An existing file has to go first, or
    // mkdir() would fail; the result isn't checked, because the file may not be there yet.
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkdir(file));
    int notices = 0;
    QObject::connect(&app.delegate.preferences(), &Preferences::saveFailureChanged,
                     [&notices](const std::optional<QString> &) { ++notices; });
    const bool remembered = app.delegate.preferences().rememberTarget();
    // Three failed saves must give one notice. The number is odd so that the choice ends up
    // opposite to where it began, which shows that it holds even though it couldn't be written.
    remember->activate();
    remember->activate();
    remember->activate();
    QCoreApplication::processEvents();
    EXPECT_FALSE(notice->isHidden());
    EXPECT_TRUE(notice->text().contains(file)) << notice->text().toStdString();
    // The notice holds a path, and rich text could take parts of it for markup.
    EXPECT_EQ(notice->textFormat(), Qt::PlainText);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(app.delegate.preferences().rememberTarget(), !remembered);

    // rmdir() removes only an empty folder, so this also shows that the failed saves left nothing
    // inside.
    ASSERT_TRUE(QDir().rmdir(file));
    remember->activate();
    QCoreApplication::processEvents();
    EXPECT_TRUE(notice->isHidden());
    // One signal when saving began to fail and one when it worked again.
    EXPECT_EQ(notices, 2);

    // Changed elsewhere (the model remembers no target when told so), the box follows.
    const bool now = app.delegate.preferences().rememberTarget();
    // Set on the preferences and not through the box, so the box can only learn of it from them.
    app.delegate.preferences().setRememberTarget(!now);
    QCoreApplication::processEvents();
    EXPECT_EQ(remember->isChecked(), !now);
}

// The General pane follows the failure itself, not only its own settings: a save that fails from
// the Appearance pane shows the notice there, and the next save that works takes it away.
TEST(SettingsWindow, TheGeneralPaneFollowsASaveThatFailedElsewhere)
{
    LaunchedApp app;
    app.delegate.showSettings();
    SettingsWindowController *settings = app.delegate.settings();
    QWidget *window = settings->window();
    auto *notice = window->findChild<ThemedLabel *>(QStringLiteral("settings-save-failure"));
    ASSERT_NE(notice, nullptr);
    // The notice belongs to the General pane, but the setting changed below is in this one.
    settings->show(SettingsWindowController::Pane::Appearance);
    auto *expanded = window->findChild<NativeCheckbox *>(QStringLiteral("settings-technical-details"));
    ASSERT_NE(expanded, nullptr);

    const QString file = app.setup.folder.filePath(QStringLiteral("defaults.json"));
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkdir(file));
    expanded->activate();
    QCoreApplication::processEvents();
    // The General pane isn't the one on show, so isVisible() would be false here. isHidden() tells
    // whether the notice itself has been turned on.
    EXPECT_FALSE(notice->isHidden());
    EXPECT_TRUE(notice->text().contains(file)) << notice->text().toStdString();

    ASSERT_TRUE(QDir().rmdir(file));
    // The same box again: it sets the choice back, and this save works because the folder is gone.
    expanded->activate();
    QCoreApplication::processEvents();
    EXPECT_TRUE(notice->isHidden());
}

// The window is as tall as the shown pane needs, no taller: each pane fills the window below the
// tab strip with its whole content, and the window follows a pane that grows while shown (the
// notice that settings can't be saved).
TEST(SettingsWindow, TakesTheHeightOfTheShownPane)
{
    LaunchedApp app;
    app.setup.runJobs();
    app.delegate.showSettings();
    SettingsWindowController *settings = app.delegate.settings();
    QMainWindow *window = settings->window();
    // Pairs each pane with the object name of its widget, by which the loop finds it.
    const struct
    {
        SettingsWindowController::Pane pane;
        const char *name;
    } panes[] = {{SettingsWindowController::Pane::General, "settings-general"},
                 {SettingsWindowController::Pane::Appearance, "settings-appearance-pane"},
                 {SettingsWindowController::Pane::Privacy, "settings-privacy"}};
    // Filled in the order of the table: 0 is General, 1 is Appearance and 2 is Privacy. The
    // comparisons after the loop rely on that order.
    QList<int> heights;
    for (const auto &[pane, name] : panes) {
        SCOPED_TRACE(name);
        settings->show(pane);
        layOut(*window);
        auto *shown = window->findChild<QWidget *>(QString::fromLatin1(name));
        ASSERT_NE(shown, nullptr);
        // Wrapped text makes a pane's height depend on its width, so the height is compared with
        // what the pane needs at the width it has.
        EXPECT_EQ(shown->height(), shown->heightForWidth(shown->width())) << "the pane's own height";
        // The pane's lower edge, in the window's coordinates, has to meet the window's own: a
        // smaller value would mean empty space below, a larger one a pane that is cut off.
        EXPECT_EQ(shown->mapTo(window, QPoint(0, shown->height())).y(), window->height()) << "nothing below it";
        heights << window->height();
    }
    EXPECT_LT(heights.at(1), heights.at(0)) << "Appearance is the shortest pane";
    EXPECT_LT(heights.at(0), heights.at(2)) << "Privacy is the longest";

    // Back to General, where the notice appears, and laid out again so that the height taken next
    // is that of this pane without the notice.
    settings->show(SettingsWindowController::Pane::General);
    layOut(*window);
    const int before = window->height();
    const QString file = app.setup.folder.filePath(QStringLiteral("defaults.json"));
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkdir(file));
    window->findChild<NativeCheckbox *>(QStringLiteral("settings-remember-target"))->activate();
    layOut(*window);
    auto *notice = window->findChild<ThemedLabel *>(QStringLiteral("settings-save-failure"));
    // isVisible() can be asked here, unlike in the test before, because the General pane is on
    // show.
    ASSERT_TRUE(notice->isVisible());
    // Growing isn't enough by itself: the checks after this make sure that the notice fits whole
    // and that no label lost its room to it.
    EXPECT_GT(window->height(), before);
    EXPECT_EQ(clippedLabelTexts(*window), "");
    EXPECT_EQ(shownPart(*notice, *window).size(), notice->size());
    ASSERT_TRUE(QDir().rmdir(file));
}

} // namespace
} // namespace corbelan::testing

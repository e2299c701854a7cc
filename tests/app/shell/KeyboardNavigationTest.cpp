#include "app/LayoutChecks.h"
#include "app/views/ProgramTesting.h"
#include "design/InteractiveControl.h"
#include "settings/SettingsWindowController.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

// The window's Tab stops in order: the controls the Tab key reaches and a person can see.
QList<QWidget *> tabStops(QWidget &window)
{
    QList<QWidget *> stops;
    for (QWidget *widget = window.nextInFocusChain(); widget && widget != &window;
         widget = widget->nextInFocusChain()) {
        if ((widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isVisibleTo(&window)
            && widget->isEnabled() && !shownPart(*widget, window).isEmpty())
            stops << widget;
    }
    return stops;
}

QImage picture(QWidget &widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

void expectEveryStopShowsItsFocus(QWidget &window)
{
    const QList<QWidget *> stops = tabStops(window);
    EXPECT_GT(stops.size(), 2);
    for (QWidget *stop : stops) {
        SCOPED_TRACE(std::string(stop->metaObject()->className()) + " " + stop->objectName().toStdString());
        window.setFocus(Qt::OtherFocusReason);
        const QImage unfocused = picture(*stop);
        stop->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(stop->hasFocus());
        EXPECT_NE(picture(*stop), unfocused);
    }
}

// Every Tab stop of the overview, the evidence page and the settings panes looks different while
// it has the focus: a person moving with the keyboard always sees where they are.
TEST(KeyboardNavigation, EveryTabStopShowsItsFocus)
{
    LaunchedApp app;
    app.setup.runJobs();
    MainWindow *window = app.delegate.mainWindow()->window();
    window->resize(1040, 760);
    QApplication::setActiveWindow(window);
    for (const AppSection section : {AppSection::Overview, AppSection::Evidence}) {
        app.model().setSection(section);
        layOut(*window);
        expectEveryStopShowsItsFocus(*window);
    }

    app.delegate.showSettings();
    SettingsWindowController *settings = app.delegate.settings();
    ASSERT_NE(settings, nullptr);
    QApplication::setActiveWindow(settings->window());
    for (const auto pane : {SettingsWindowController::Pane::General, SettingsWindowController::Pane::Appearance,
                            SettingsWindowController::Pane::Privacy}) {
        settings->show(pane);
        layOut(*settings->window());
        expectEveryStopShowsItsFocus(*settings->window());
    }
}

// The control that has the keyboard focus after each press of `key`, starting from `first`.
QStringList focusAfterPresses(QWidget *first, Qt::Key key, int presses)
{
    first->setFocus(Qt::TabFocusReason);
    QStringList reached{first->objectName()};
    for (int press = 0; press < presses; ++press) {
        QTest::keyClick(QApplication::focusWidget(), key);
        const QWidget *focused = QApplication::focusWidget();
        reached << (focused ? focused->objectName() : QStringLiteral("(none)"));
    }
    return reached;
}

// Tab follows the overview as it stands, top to bottom, also after the connected-USB card (kept
// across the page's redraws) drew itself again; Shift-Tab goes back the same way.
TEST(KeyboardNavigation, TheOverviewsTabOrderIsTheOrderOnScreen)
{
    ProgramUnderTest program;
    MainWindow *window = program.app.delegate.mainWindow()->window();
    program.app.delegate.mainWindow()->showWindow();
    window->resize(1100, 1400);
    QApplication::setActiveWindow(window);
    layOut(*window);
    auto *refresh = window->findChild<InteractiveControl *>(QStringLiteral("connected-usb-refresh"));
    ASSERT_NE(refresh, nullptr);
    refresh->activate();
    program.settle();
    layOut(*window);

    const QStringList order{QStringLiteral("overview-my-macs"),      QStringLiteral("overview-plan"),
                            QStringLiteral("overview-create-usb"),   QStringLiteral("overview-plan-another"),
                            QStringLiteral("option-Big Sur"),        QStringLiteral("option-Monterey"),
                            QStringLiteral("option-Ventura"),        QStringLiteral("option-Sonoma"),
                            QStringLiteral("option-Sequoia"),        QStringLiteral("option-Tahoe"),
                            QStringLiteral("earlier-versions"),      QStringLiteral("secondary-evidence"),
                            QStringLiteral("connected-usb-refresh"), QStringLiteral("overview-open-health"),
                            QStringLiteral("overview-details")};
    auto *first = window->findChild<QWidget *>(order.first());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(focusAfterPresses(first, Qt::Key_Tab, int(order.size()) - 1), order);
    QStringList back = order;
    std::reverse(back.begin(), back.end());
    auto *last = window->findChild<QWidget *>(order.last());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(focusAfterPresses(last, Qt::Key_Backtab, int(back.size()) - 1), back);
}

// The focus ring goes with the chosen settings pane, by mouse, by key or by a menu command, so
// it never marks a tab other than the chosen one; Tab then goes on to the pane's controls.
TEST(KeyboardNavigation, TheSettingsFocusGoesWithTheChosenPane)
{
    LaunchedApp app;
    app.setup.runJobs();
    app.delegate.showSettings();
    QMainWindow *window = app.delegate.settings()->window();
    QApplication::setActiveWindow(window);
    layOut(*window);
    const auto focused = [] {
        const QWidget *widget = QApplication::focusWidget();
        return widget ? widget->objectName() : QStringLiteral("(none)");
    };
    EXPECT_EQ(focused(), QStringLiteral("settings-tab-general"));

    QTest::mouseClick(window->findChild<QWidget *>(QStringLiteral("settings-tab-appearance")), Qt::LeftButton);
    EXPECT_EQ(app.delegate.settings()->currentPane(), SettingsWindowController::Pane::Appearance);
    EXPECT_EQ(focusAfterPresses(QApplication::focusWidget(), Qt::Key_Tab, 4),
              (QStringList{QStringLiteral("settings-tab-appearance"), QStringLiteral("settings-tab-privacy"),
                           QStringLiteral("settings-appearance-system"), QStringLiteral("settings-appearance-light"),
                           QStringLiteral("settings-appearance-dark")}));

    // Asked for from the Help menu while the focus is in the Appearance pane.
    app.delegate.perform(MenuCommand::ShowPrivacySettings, std::nullopt);
    EXPECT_EQ(focused(), QStringLiteral("settings-tab-privacy"));
}

} // namespace
} // namespace corbelan::testing

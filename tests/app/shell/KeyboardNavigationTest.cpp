#include "app/AppTesting.h"
#include "app/LayoutChecks.h"
#include "settings/SettingsWindowController.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"

#include <QApplication>
#include <QImage>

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

} // namespace
} // namespace corbelan::testing

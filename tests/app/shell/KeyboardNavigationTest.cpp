#include "app/AppTesting.h"
#include "app/LayoutChecks.h"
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

// Every Tab stop of the overview and the evidence page looks different while it has the focus:
// a person moving with the keyboard always sees where they are.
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
        const QList<QWidget *> stops = tabStops(*window);
        EXPECT_GT(stops.size(), 5);
        for (QWidget *stop : stops) {
            SCOPED_TRACE(std::string(stop->metaObject()->className()) + " " + stop->objectName().toStdString());
            window->setFocus(Qt::OtherFocusReason);
            const QImage unfocused = picture(*stop);
            stop->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(stop->hasFocus());
            EXPECT_NE(picture(*stop), unfocused);
        }
    }
}

} // namespace
} // namespace corbelan::testing

#pragma once

#include "app/LaunchedInAppearance.h"
#include "app/LayoutChecks.h"
#include "models/NavigationState.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"

namespace corbelan::testing {

// The launched program after the Late 2013 iMac on Catalina was entered by hand and assessed, in
// the chosen appearance.
struct HandEnteredIMac : LaunchedInAppearance
{
    explicit HandEnteredIMac(bool dark)
        : LaunchedInAppearance(dark)
    {
        app.model().beginManualEntry();
        app.model().navigation().setDraftModel(QStringLiteral("iMac14,2"));
        app.model().navigation().setDraftOS(QStringLiteral("10.15.7"));
        app.model().applyManual();
    }

    // The main window at `size`, laid out: the page is rebuilt and laid out by posted events.
    MainWindow &window(QSize size)
    {
        MainWindow *window = app.delegate.mainWindow()->window();
        window->resize(size);
        layOut(*window);
        return *window;
    }
};

} // namespace corbelan::testing

#pragma once

#include "app/LaunchedInAppearance.h"
#include "app/LayoutChecks.h"
#include "models/NavigationState.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"

namespace corbelan::testing {

// The launched program in the chosen appearance, its main window on screen at 1000×760 with the
// Preparation section chosen.
struct PreparationWindow : LaunchedInAppearance
{
    explicit PreparationWindow(bool dark)
        : LaunchedInAppearance(dark)
    {
        app.delegate.mainWindow()->showWindow();
        app.model().setSection(AppSection::Preparation);
        window()->resize(1000, 760);
        layOut(*window());
    }

    [[nodiscard]] QWidget *window() { return app.delegate.mainWindow()->window(); }
};

} // namespace corbelan::testing

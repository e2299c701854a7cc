#pragma once

#include "app/LayoutChecks.h"
#include "app/views/ProgramTesting.h"

#include "models/NavigationState.h"
#include "models/PreflightModel.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"
#include "views/preparation/PreparationPane.h"

#include <QLabel>
#include <QPointer>

namespace corbelan::testing {

// The program with its Preparation section on screen: the real preparation controller over
// canned tools, as ProgramUnderTest composes it. `adjust` and `adjustApp` change the program's
// services as ProgramUnderTest's do.
struct WiredPreparation : ProgramUnderTest
{
    // The pane on screen; a section change takes it down.
    QPointer<PreparationPane> pane;

    explicit WiredPreparation(std::function<void(PreflightServices &)> adjust = {},
                              std::function<void(AppModelServices &)> adjustApp = {})
        : ProgramUnderTest(std::move(adjust), std::move(adjustApp))
    {
        app.delegate.mainWindow()->showWindow();
        app.delegate.mainWindow()->window()->resize(1000, 900);
        openPreparation();
    }

    // Chooses the Preparation section (again) and finds its pane.
    void openPreparation()
    {
        model().setSection(AppSection::Preparation);
        QWidget *window = app.delegate.mainWindow()->window();
        layOut(*window);
        pane = window->findChild<PreparationPane *>();
        settle();
    }

    [[nodiscard]] QString kitLocationsFile() const
    {
        return files.filePath(QStringLiteral("RecoveryKitLocations.json"));
    }

    void showArea(PreparationArea area)
    {
        model().navigation().setPreparationArea(area);
        settle();
    }

    // The pane's widget of object name `name` that is on screen; null when there is none.
    template <typename Widget = QWidget> [[nodiscard]] Widget *shown(const QString &name) const
    {
        for (Widget *widget : pane->findChildren<Widget *>(name)) {
            if (widget->isVisibleTo(pane))
                return widget;
        }
        return nullptr;
    }
};

// Whether a visible label or control of the pane reads `text`.
inline bool shows(const QWidget &pane, const QString &text)
{
    for (const QWidget *widget : pane.findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(&pane))
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(widget); label && label->text().contains(text))
            return true;
        if (widget->accessibleName() == text)
            return true;
    }
    return false;
}

} // namespace corbelan::testing

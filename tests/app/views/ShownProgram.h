#pragma once

#include "app/LayoutChecks.h"
#include "app/models/ModelTesting.h"
#include "app/views/ProgramTesting.h"

#include "design/InteractiveControl.h"
#include "design/StatusChip.h"
#include "models/NavigationState.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"

#include <QApplication>
#include <QLabel>

#include <optional>
#include <string>

namespace corbelan::testing {

// The program reading `mac`, its main window on screen; `adjust` and `adjustApp` as
// ProgramUnderTest takes them.
struct ShownProgram : ProgramUnderTest
{
    explicit ShownProgram(const HardwareProfile &mac, std::function<void(PreflightServices &)> adjust = {},
                          std::function<void(AppModelServices &)> adjustApp = {})
        : ProgramUnderTest(std::move(adjust), [mac, adjustApp](AppModelServices &services) {
            auto hardware = std::make_shared<FixtureHardware>();
            hardware->setProfile(mac);
            services.hardware = hardware;
            if (adjustApp)
                adjustApp(services);
        })
    {
        app.delegate.mainWindow()->showWindow();
        window()->resize(1000, 900);
        QApplication::setActiveWindow(window());
        settle();
    }

    [[nodiscard]] QWidget *window() { return app.delegate.mainWindow()->window(); }

    // Opens `section` (and, in Preparation, `area`) and lets the window lay it out.
    void show(AppSection section, std::optional<PreparationArea> area = std::nullopt)
    {
        model().setSection(section);
        if (area)
            model().navigation().setPreparationArea(*area);
        settle();
        layOut(*window());
        settle();
    }

    // Presses the visible control named `name` of the window; false when there is none.
    bool press(const QString &name)
    {
        auto *control = window()->findChild<InteractiveControl *>(name);
        if (!control || !control->isVisibleTo(window()) || !control->isEnabled())
            return false;
        control->activate();
        settle();
        return true;
    }

    // The text of the visible label named `name` (empty when there is none), as UTF-8.
    [[nodiscard]] std::string label(const QString &name)
    {
        const auto *found = window()->findChild<QLabel *>(name);
        return found && found->isVisibleTo(window()) ? found->text().toStdString() : std::string();
    }

    [[nodiscard]] std::string chip()
    {
        const auto *found = window()->findChild<StatusChip *>(QStringLiteral("recovery-kit-state"));
        return found ? found->title().toStdString() : std::string();
    }

    // Every visible word of a part of the window, one line each.
    template <typename Part> [[nodiscard]] QString words()
    {
        auto *part = window()->findChild<Part *>();
        if (!part || !part->isVisibleTo(window()))
            return {};
        QStringList found;
        for (const QWidget *widget : part->template findChildren<QWidget *>()) {
            if (!widget->isVisibleTo(part))
                continue;
            if (const auto *text = qobject_cast<const QLabel *>(widget))
                found << text->text();
            else if (qobject_cast<const InteractiveControl *>(widget))
                found << widget->accessibleName();
        }
        return found.join(QLatin1Char('\n'));
    }
};

} // namespace corbelan::testing

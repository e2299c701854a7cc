#pragma once

#include "MenuValidation.h"
#include "models/AppModel.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace corbelan {

class AboutPanel;
class AppUpdater;
class MainMenu;
class MainWindowController;
class Preferences;
class QuitController;
class SettingsWindowController;
class SidebarView;

// The windowed application: owns the preferences, the app model, the main window, the settings
// window and the quit rules; builds them at launch; answers every menu command. The objects it
// builds live until the process ends. Main thread only.
class AppDelegate final : public QObject
{
    Q_OBJECT

public:
    // `makeServices` gives the app model its services at launch; `quitApplication` ends the
    // event loop once the quit rules allow it.
    AppDelegate(std::unique_ptr<Preferences> preferences, std::function<AppModelServices()> makeServices,
                std::function<void()> quitApplication, QObject *parent = nullptr);
    ~AppDelegate() override;

    // The launch sequence: appearance, app model, main window with its menus, shown in front.
    void applicationDidFinishLaunching();

    [[nodiscard]] Preferences &preferences() const { return *m_preferences; }
    [[nodiscard]] AppModel *model() const { return m_model.get(); }
    [[nodiscard]] MainWindowController *mainWindow() const { return m_mainWindow.get(); }
    [[nodiscard]] SettingsWindowController *settings() const { return m_settings.get(); }
    [[nodiscard]] MainMenu *menu() const { return m_menu; }
    [[nodiscard]] QuitController *quitController() const { return m_quit; }
    [[nodiscard]] AppUpdater *updater() const { return m_updater.get(); }

    // What the menu's enable rules read now.
    [[nodiscard]] MenuState menuState() const;
    void perform(MenuCommand command, const std::optional<QString> &represented);

    // The program was started again on this data folder: the main window comes forward, with
    // the sheet open over it, if any, holding the keyboard. `done` is told whether it really did,
    // once the window system has activated it or plainly has not.
    void bringForward(const std::function<void(bool cameForward)> &done = {});

    void showSettings(std::optional<int> pane = std::nullopt);
    // Shows the About panel; asked for again while it is open, it is brought to the front with
    // its credits brought up to date.
    void showAbout();
    [[nodiscard]] AboutPanel *aboutPanel() const;

private:
    void bindMainWindow(SidebarView *sidebar);
    void updateSubtitle();
    void showMainWindow();
    void openAppleGuide();
    void emailSupport();
    // perform()'s groups: the application and its windows, this Mac and its plan, help, and the
    // standard window and editing commands.
    void performAppCommand(MenuCommand command, const std::optional<QString> &represented);
    void performMacCommand(MenuCommand command);
    void performHelpCommand(MenuCommand command);
    void performWindowCommand(MenuCommand command);

    std::unique_ptr<Preferences> m_preferences;
    std::function<AppModelServices()> m_makeServices;
    std::function<void()> m_quitApplication;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<MainWindowController> m_mainWindow;
    std::unique_ptr<SettingsWindowController> m_settings;
    std::unique_ptr<AppUpdater> m_updater;
    MainMenu *m_menu = nullptr;
    QuitController *m_quit = nullptr;
    // Deletes itself on closing.
    QPointer<AboutPanel> m_about;
};

} // namespace corbelan

#pragma once

#include <QObject>

#include <optional>

class QMainWindow;
class QStackedWidget;

namespace corbelan {

class AppModel;
class AppUpdating;
class InteractiveControl;
class Preferences;

// The settings window: a strip of three panes (General, Appearance, Privacy) over the shown
// pane. Created once, on the first request, and kept: closing the window only hides it, and
// every later request shows it again as it was. Main thread only.
class SettingsWindowController final : public QObject
{
    Q_OBJECT

public:
    enum class Pane { General = 0, Appearance = 1, Privacy = 2 };

    // The pane at a tab index; nothing for any other index.
    [[nodiscard]] static std::optional<Pane> paneFromIndex(int index);

    // `updater` may be null: in-app updates are then unavailable.
    SettingsWindowController(AppModel &model, Preferences &preferences, AppUpdating *updater,
                             QObject *parent = nullptr);
    ~SettingsWindowController() override;

    [[nodiscard]] QMainWindow *window() const { return m_window; }
    [[nodiscard]] Pane currentPane() const;

    // Selects the pane when one is given (else the last one stays), then shows the window in
    // front and makes it active.
    void show(std::optional<Pane> pane = std::nullopt);

private:
    void select(Pane pane);

    QMainWindow *m_window = nullptr;
    QStackedWidget *m_panes = nullptr;
    QList<InteractiveControl *> m_tabs;
};

} // namespace corbelan

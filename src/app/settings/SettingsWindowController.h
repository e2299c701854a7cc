#pragma once

#include <QObject>

#include <optional>

class QMainWindow;

namespace corbelan {

class AppModel;
class AppUpdating;
class InteractiveControl;
class Preferences;

// The settings window: a strip of three panes (General, Appearance, Privacy) over the shown
// pane, the window as tall as that pane needs (also when a pane grows, as with the notice that
// settings can't be saved). Created once, on the first request, and kept: closing the window
// only hides it, and every later request shows it again as it was. Main thread only.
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void select(Pane pane);
    // Gives the window the width of the panes and the height of the shown one.
    void fitToPane();

    QMainWindow *m_window = nullptr;
    // Holds the panes; only the shown one is visible, so only it counts in the window's size.
    QWidget *m_paneHolder = nullptr;
    QList<QWidget *> m_panes;
    Pane m_current = Pane::General;
    QList<InteractiveControl *> m_tabs;
};

} // namespace corbelan

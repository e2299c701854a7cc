#pragma once

#include "design/Styles.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

class QSplitter;

namespace corbelan {

class MainWindow;
class UserDefaults;

// Builds the main window: a toolbar with the sidebar toggle, and the sidebar and detail panes
// side by side. It collapses the sidebar by itself when the window gets narrow and brings it back
// when the window is wide again (never one the user collapsed), reports the collapsed state, and
// keeps the window's frame and the sidebar's width and hand-collapsed state in the user defaults.
// Main thread only.
class MainWindowController final : public QObject
{
    Q_OBJECT

public:
    // The user-defaults keys of the window frame and of the sidebar.
    static const QString kFrameKey;
    static const QString kSplitKey;

    MainWindowController(QWidget *sidebar, QWidget *detail, UserDefaults &windowState, QObject *parent = nullptr,
                         const MainWindowStyle &style = MainWindowStyle::standard());
    ~MainWindowController() override;

    [[nodiscard]] MainWindow *window() const { return m_window; }
    [[nodiscard]] QSplitter *split() const { return m_split; }

    [[nodiscard]] bool isSidebarCollapsed() const;
    [[nodiscard]] bool collapsedAutomatically() const { return m_collapsedAutomatically; }

    // Collapses the sidebar below the collapse width, brings back one it collapsed itself at the
    // expand width or more, and leaves everything alone in between.
    void applyCompactRule(int width);
    // The toolbar button and the View menu's "Toggle Sidebar".
    void toggleSidebar();

    // The line shown after the product name in the window title; empty shows the name alone.
    void setSubtitle(const QString &subtitle);
    [[nodiscard]] QString subtitle() const { return m_subtitle; }

    // Shows the window (a minimized one restored), brings it to the front and makes it active;
    // a sheet open over it comes forward with the keyboard.
    void showWindow();
    // Calls `done` once, with whether the window, or the sheet open over it, is the active window:
    // at once when it is, else when it becomes so or `limit` passes. Where the platform shows
    // windows to nobody (offscreen, minimal), nothing ever comes forward.
    void whenInFront(std::chrono::milliseconds limit, std::function<void(bool inFront)> done) const;
    // Writes the frame and the sidebar state now (they are also written when the application
    // quits).
    void saveWindowState();

    // The window's size on first launch, on a screen whose usable area is `visibleFrame`.
    [[nodiscard]] static QSize firstLaunchContentSize(const QSize &visibleFrame,
                                                      const MainWindowStyle &style = MainWindowStyle::standard());

signals:
    // The sidebar's collapsed state changed; delivered from the event loop, once per change.
    void sidebarCollapsedChanged(bool collapsed);

private:
    void buildToolbar(QWidget *content);
    void restoreWindowState();
    void setSidebarCollapsed(bool collapsed);
    void syncCollapsedState();

    const MainWindowStyle &m_style;
    UserDefaults &m_windowState;
    MainWindow *m_window = nullptr;
    QSplitter *m_split = nullptr;
    QWidget *m_sidebar = nullptr;
    bool m_collapsedAutomatically = false;
    bool m_reportedCollapsed = false;
    QString m_subtitle;
};

// The window subtitle for the app model's state: "Reading this Mac…" while reading, the manual
// scenario's model while one is shown, else nothing.
[[nodiscard]] QString mainWindowSubtitle(bool scanning, bool manual, const std::optional<QString> &modelIdentifier);

} // namespace corbelan

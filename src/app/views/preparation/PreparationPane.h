#pragma once

#include "views/common/KeptWidgets.h"
#include "views/preparation/PreparationControls.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace corbelan {

class AppModel;
class CompactInstallationAction;
class InstallationHandoffSheet;
class PaneScrollArea;
class ScreenBinding;
class TimerHandle;
struct HandoffInputs;

// The Preparation pane: the title block, the saved-answers notice, the workspace with the area
// rail, the selected area and previous/next, the save status; the compact bar below 650 points
// of height; the installation-guide sheet and the installer-USB sheet; and fresh readings when it
// appears, when the installation area is chosen and when the program becomes active again. Every
// control calls the models through the pane's PreparationControls. It keeps only its view state:
// it draws one snapshot of the models (and of that view state) per event-loop turn after a
// followed family changed, and nothing when the snapshot equals the last one drawn. A drawing
// keeps the scroll position, the focused control, the open sheets and the share button with its
// open menu.
class PreparationPane final : public QWidget
{
    Q_OBJECT

public:
    // Heights below this are compact.
    static constexpr int kCompactHeight = 650;

    // `app` must outlive the pane; the pane keeps `neighbours`.
    PreparationPane(AppModel &app, std::unique_ptr<PreparationNeighbours> neighbours, QWidget *parent = nullptr);
    ~PreparationPane() override;

    [[nodiscard]] const PreparationViewState &view() const { return m_view; }
    [[nodiscard]] bool isCompact() const { return m_view.compact; }
    // Draws again from the models at once (the models' changes draw on the next event-loop pass).
    void rebuild();
    [[nodiscard]] ScreenBinding &binding() const { return *m_binding; }
    [[nodiscard]] const PreparationControls &controls() const { return m_controls; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // One drawing's worth of what the pane shows. Its inputs carry work in progress by its
    // controls only: progress never draws the page again.
    struct Snapshot
    {
        std::optional<PreparationInputs> inputs;
        std::optional<QString> plannerError;
        PreparationArea area = PreparationArea::Backup;
        PreparationViewState view;

        bool operator==(const Snapshot &) const = default;
    };

    [[nodiscard]] Snapshot snapshot() const;
    void draw(const Snapshot &snapshot);
    void applicationActivated();
    [[nodiscard]] QWidget *content(const std::optional<PreparationInputs> &in);
    [[nodiscard]] QWidget *unavailable();
    [[nodiscard]] QWidget *body(const PreparationInputs &in);
    [[nodiscard]] QWidget *workspace(const PreparationInputs &in, QWidget *parent);
    [[nodiscard]] QWidget *areaContent(const PreparationInputs &in, PreparationArea area, QWidget *parent);
    [[nodiscard]] QWidget *saveStatus(const PreparationInputs &in, QWidget *parent);
    void updateCompactBar(const std::optional<PreparationInputs> &in);
    void updateGuideSheet(const std::optional<PreparationInputs> &in);
    [[nodiscard]] InstallerUSBSheetRoutes installerUSBRoutes();

    std::unique_ptr<PreparationNeighbours> m_neighbours;
    PreparationControls m_controls;
    PreparationViewState m_view;
    ScreenBinding *m_binding = nullptr;
    KeptWidgets m_kept;
    int m_sharedButtons = 0;
    // The area of the drawing on screen; none before the first.
    std::optional<PreparationArea> m_area;
    PaneScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_barHolder = nullptr;
    QPointer<CompactInstallationAction> m_bar;
    QPointer<InstallationHandoffSheet> m_guideSheet;
    // Draws again each minute while the pane is shown.
    std::unique_ptr<TimerHandle> m_minuteTick;
};

// What the hand-off sheet shows for a snapshot of the screen.
[[nodiscard]] HandoffInputs handoffInputs(const PreparationInputs &in);

} // namespace corbelan

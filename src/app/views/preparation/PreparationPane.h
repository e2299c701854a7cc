#pragma once

#include "views/common/KeptWidgets.h"
#include "views/preparation/PaneContext.h"
#include "views/preparation/PreparationRows.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QDialog;
class QVBoxLayout;

namespace corbelan {

class PaneScrollArea;
class ScreenBinding;
struct HandoffInputs;

// What the pane reads and calls of the models. The program's comes from paneModel(AppModel&)
// in the shell; tests of the pane's layout give plain values.
struct PreparationPaneModel
{
    // What the pane shows now; none without a planner.
    std::function<std::optional<PreparationInputs>()> inputs;
    std::function<std::optional<QString>()> plannerError;
    std::function<PreparationArea()> area;
    std::function<void(PreparationArea area)> setArea;
    // A place another screen sent the user to, taken once when the pane draws a plan.
    std::function<std::optional<QString>()> takeJump;
    // Takes a preparation reading unless the last one is fresh (or `force` is set).
    std::function<void(bool force)> refreshPreparation;
    std::function<void()> ensureAppleInstallers;
    // Assesses the Mac shown and builds its plan again ("Try Again").
    std::function<void()> refresh;
    std::function<void()> reviewSavedConfirmations;
    std::function<void()> save;
    // Reads this Mac's tools again for a hand-entered scenario.
    std::function<void()> refreshHostTools;
    // Closes the pending kit copy and the installer-USB flow when their sheets are dismissed.
    std::function<void()> dismissKitCopy;
    std::function<void()> cancelInstallerUSB;
    PreparationRowActions rows;
    PaneActions actions;
    // Names the state families the pane draws from on its binding.
    std::function<void(ScreenBinding &binding)> follow;
};

// The widgets other parts of the screen supply. An empty slot shows the pane's own fallback
// (noted at each), so every area shows something of the plan.
struct PreparationPaneParts
{
    using Area = std::function<QWidget *(const PreparationInputs &in, PreparationViewState &view,
                                         const PaneActions &actions, QWidget *parent)>;
    // The recovery area; the fallback shows what the recovery kit holds.
    Area recovery;
    // The installation workspace; the fallback places the hand-off, the after-install notes and
    // the on-target sections by route.
    Area installation;
    // The compact next-step bar below the scroll area; none by default.
    Area compactBar;
    // Sheet contents; the pane shows each in a window-modal dialog while its state holds.
    Area installGuide;
    // The installation guide as a sheet of its own; when set it is shown in place of a dialog
    // around `installGuide`.
    std::function<QDialog *(const PreparationInputs &in, QWidget *parent)> installGuideSheet;
    Area kitCopy;
    Area installerUSB;
};

// The Preparation pane: the title block, the saved-answers notice, the workspace with the area
// rail, the selected area and previous/next, the save status; the compact bar below 650 points
// of height; the sheets; and fresh readings when it appears, when the installation area is
// chosen and when the program becomes active again. It keeps only its view state: it draws one
// snapshot of the models (and of that view state) per event-loop turn after a followed family
// changed, and nothing when the snapshot equals the last one drawn. A drawing keeps the scroll
// position, the focused control, the open sheets and the share button with its open menu.
class PreparationPane final : public QWidget
{
    Q_OBJECT

public:
    // Heights below this are compact.
    static constexpr int kCompactHeight = 650;

    PreparationPane(PreparationPaneModel model, PreparationPaneParts parts = {}, QWidget *parent = nullptr);
    ~PreparationPane() override;

    [[nodiscard]] const PreparationViewState &view() const { return m_view; }
    [[nodiscard]] bool isCompact() const { return m_view.compact; }
    // Draws again from the models at once (the models' changes draw on the next event-loop pass).
    void rebuild();
    [[nodiscard]] ScreenBinding &binding() const { return *m_binding; }

    // The parts filled with the areas and sheets built so far.
    [[nodiscard]] static PreparationPaneParts standardParts();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // One drawing's worth of what the pane shows.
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
    void updateSheets(const std::optional<PreparationInputs> &in);

    PreparationPaneModel m_model;
    PreparationPaneParts m_parts;
    PaneActions m_actions;
    PreparationViewState m_view;
    ScreenBinding *m_binding = nullptr;
    KeptWidgets m_kept;
    int m_sharedButtons = 0;
    // The area of the drawing on screen; none before the first.
    std::optional<PreparationArea> m_area;
    PaneScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_barHolder = nullptr;
    QPointer<QWidget> m_bar;
    QPointer<QDialog> m_guideSheet;
    QPointer<QDialog> m_kitSheet;
    QPointer<QDialog> m_usbSheet;
};

// What the hand-off sheet shows for a snapshot of the screen.
[[nodiscard]] HandoffInputs handoffInputs(const PreparationInputs &in);

} // namespace corbelan

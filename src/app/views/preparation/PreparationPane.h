#pragma once

#include "views/preparation/PaneContext.h"
#include "views/preparation/PreparationRows.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QDialog;
class QVBoxLayout;

namespace corbelan {

class AppModel;
class PaneScrollArea;

// What the pane reads and calls of the models. The program's comes from paneModel(AppModel&);
// tests give their own.
struct PreparationPaneModel
{
    // What the pane shows now; none without a planner.
    std::function<std::optional<PaneInputs>()> inputs;
    std::function<std::optional<QString>()> plannerError;
    std::function<PreparationArea()> area;
    std::function<void(PreparationArea area)> setArea;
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
    // Calls `changed` after any value the pane shows changed and `areaChanged` with a newly
    // selected area, for as long as `context` lives.
    std::function<void(QObject *context, std::function<void()> changed,
                       std::function<void(PreparationArea area)> areaChanged)>
        observe;
};

// The widgets other parts of the screen supply. An empty slot shows the pane's own fallback
// (noted at each), so every area shows something of the plan.
struct PreparationPaneParts
{
    using Area =
        std::function<QWidget *(const PaneInputs &in, PaneView &view, const PaneActions &actions, QWidget *parent)>;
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
    std::function<QDialog *(const PaneInputs &in, QWidget *parent)> installGuideSheet;
    Area kitCopy;
    Area installerUSB;
};

// The Preparation pane: the title block, the saved-answers notice, the workspace with the area
// rail, the selected area and previous/next, the save status; the compact bar below 650 points
// of height; the sheets; and fresh readings when it appears, when the installation area is
// chosen and when the program becomes active again. It keeps only view flags; everything shown
// is read again from the models on each of their changes.
class PreparationPane final : public QWidget
{
    Q_OBJECT

public:
    // Heights below this are compact.
    static constexpr int kCompactHeight = 650;

    PreparationPane(PreparationPaneModel model, PreparationPaneParts parts = {}, QWidget *parent = nullptr);
    ~PreparationPane() override;

    [[nodiscard]] const PaneView &view() const { return m_view; }
    [[nodiscard]] bool isCompact() const { return m_view.compact; }
    // Draws again from the models at once (the models' changes draw on the next event-loop pass).
    void rebuild();

    // The parts filled with the areas and sheets built so far.
    [[nodiscard]] static PreparationPaneParts standardParts();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void scheduleRebuild();
    void areaChanged(PreparationArea area);
    void applicationActivated();
    [[nodiscard]] QWidget *content(const std::optional<PaneInputs> &in);
    [[nodiscard]] QWidget *unavailable();
    [[nodiscard]] QWidget *body(const PaneInputs &in);
    [[nodiscard]] QWidget *workspace(const PaneInputs &in, QWidget *parent);
    [[nodiscard]] QWidget *areaContent(const PaneInputs &in, PreparationArea area, QWidget *parent);
    [[nodiscard]] QWidget *saveStatus(const PaneInputs &in, QWidget *parent);
    void updateCompactBar(const std::optional<PaneInputs> &in);
    void updateSheets(const std::optional<PaneInputs> &in);

    PreparationPaneModel m_model;
    PreparationPaneParts m_parts;
    PaneActions m_actions;
    PaneView m_view;
    PaneScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_barHolder = nullptr;
    QPointer<QWidget> m_bar;
    QPointer<QDialog> m_guideSheet;
    QPointer<QDialog> m_kitSheet;
    QPointer<QDialog> m_usbSheet;
    bool m_rebuildPending = false;
};

// The parts built so far over the app model: the recovery area and the compact bar.
[[nodiscard]] PreparationPaneParts programParts(AppModel &model);

// The program's model of the pane over the app model and its preparation controller.
[[nodiscard]] PreparationPaneModel paneModel(AppModel &model);

} // namespace corbelan

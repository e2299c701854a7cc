#pragma once

#include "kit/OfflineKit.h"
#include "media/LocalInstaller.h"
#include "media/PatcherDownloadOffer.h"
#include "models/AppSection.h"
#include "models/InstallerUSBGuide.h"
#include "models/PreparationArea.h"
#include "views/common/InstallerUSBSheetRoutes.h"
#include "views/common/USBPanelConfig.h"
#include "views/preparation/PreparationState.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace corbelan {

class AppModel;
class NavigationState;
class PlannerModel;
class PreflightModel;

// The widgets of other screen areas that the Preparation screen places. The shell, which may
// include every area, implements it; every member is pure, so a composition that leaves one out
// does not compile.
class PreparationNeighbours
{
public:
    virtual ~PreparationNeighbours() = default;

    // The recovery-kit screens' connected-USB panel for the plan in hand; it follows the
    // controller by itself.
    [[nodiscard]] virtual QWidget *connectedUSBPanel(const USBPanelConfig &config,
                                                     std::function<std::optional<OfflineKit::Context>()> kitContext,
                                                     std::function<void()> saveToFolder, QWidget *parent) = 0;
    // Hands a panel made above the plan's config as it is now; the panel keeps the drive picked
    // in it and its open disclosures.
    virtual void configureConnectedUSBPanel(QWidget &panel, const USBPanelConfig &config) = 0;
    // The status block of Apple's installer download, with the last list error; it follows the
    // controller by itself.
    [[nodiscard]] virtual QWidget *appleInstallerProgress(QWidget *parent) = 0;
    // Shows the installer-USB sheet over `host` whenever the controller holds a guide and `host`
    // is on screen; what shows it is owned by `host`.
    virtual void presentInstallerUSBSheet(QWidget *host, InstallerUSBSheetRoutes routes) = 0;
};

// What every control of the Preparation screen calls: the program's models, reached through the
// app model, and the widgets of the neighbouring screens. Views hold a reference and call a
// member here or a model operation directly; nothing is optional, so every control the screen
// draws acts. The operations that join several models live here, each reading the models at the
// moment it runs. Main thread only; the app model and the neighbours must outlive it.
class PreparationControls final
{
public:
    PreparationControls(AppModel &app, PreparationNeighbours &neighbours);

    [[nodiscard]] AppModel &app() const { return m_app; }
    [[nodiscard]] PreflightModel &preflight() const;
    [[nodiscard]] NavigationState &navigation() const;
    // The planner of the current scenario; none while there is no plan.
    [[nodiscard]] PlannerModel *planner() const;
    [[nodiscard]] PreparationNeighbours &neighbours() const { return m_neighbours; }

    // What the screen shows now; none without a planner.
    [[nodiscard]] std::optional<PreparationInputs> inputs() const;

    // --- The pane's own ------------------------------------------------------------------

    // What runs after a control changed the pane's view state: the pane draws again. Without a
    // pane nothing runs.
    void setViewChanged(std::function<void()> changed) { m_viewChanged = std::move(changed); }
    void viewChanged() const;
    // How share buttons are made; the pane keeps one per place across its redraws, so an open
    // menu survives. Without it each call makes a new one.
    void setSharePlanButtons(std::function<QWidget *(QWidget *parent)> make) { m_shareButtons = std::move(make); }
    [[nodiscard]] QWidget *sharePlanButton(QWidget *parent) const;
    // How widgets that hold what the person set are kept across the pane's redraws: the widget
    // kept under a key, made the first time. Without it each call makes a new one.
    using Keeper =
        std::function<QWidget *(const QString &key, QWidget *parent, const std::function<QWidget *(QWidget *)> &make)>;
    void setKeeper(Keeper keep) { m_keeper = std::move(keep); }
    // The connected-USB panel for `config`, the same one across the pane's redraws.
    [[nodiscard]] QWidget *connectedUSBPanel(const USBPanelConfig &config, QWidget *parent) const;
    // The status block of Apple's installer download, the same one across the pane's redraws.
    [[nodiscard]] QWidget *appleInstallerProgress(QWidget *parent) const;

    // --- The planner ---------------------------------------------------------------------

    void setCheck(const QString &taskId, bool checked) const;
    void reviewSavedConfirmations() const;
    void savePlan() const;
    void sharePlan() const;
    void exportPlan() const;
    // Store (or, with none, clear) a review key.
    void setInstallationReviewed(const std::optional<QString> &key) const;
    void setHandoffReviewed(const std::optional<QString> &key) const;
    void setOfflineReviewed(const std::optional<QString> &key) const;

    // --- Navigation ----------------------------------------------------------------------

    void showSection(AppSection section) const;
    void showArea(PreparationArea area) const;
    void showTroubleshooting(const QString &topic) const;
    // Selects the area of a row or step identifier, opens what the jump needs in `view` and
    // scrolls there.
    void jump(const QString &id, PreparationViewState &view) const;
    // Opens a web page; only https addresses open.
    void openLink(const QString &address) const;

    // --- Operations over several models --------------------------------------------------

    // The installer-USB flow's inputs from the plan as it is now. Its kit request reads the plan,
    // the reviewed offer and the saved package again when the controller asks.
    [[nodiscard]] InstallerUSBConfig installerUSBConfig() const;
    // Opens the installer-USB flow for `installer`; its sheet shows over the pane.
    void prepareAppleInstallerUSB(const LocalInstaller &installer) const;
    // Asks to copy the plan's kit, with its package, onto the installation drive's tools volume.
    void addKitToUSB() const;
    // The kit inputs of the current plan; none after publishing why in the kit error line.
    [[nodiscard]] std::optional<OfflineKit::Context> kitContext() const;
    // Asks for a folder and saves the plan's kit there, remembered for the plan.
    void saveToFolder() const;
    // The saved package of the reviewed offer: shows it in the file manager, or opens it.
    void revealSavedPackage() const;
    void openSavedInstaller() const;
    void checkForNewerRelease(const PatcherDownloadOffer &offer) const;
    // Show a kit folder, or a file, in the file manager. When none could be asked, `view` keeps
    // the sentence that says so for the control named `control`, which shows it beside itself
    // while it is drawn for the same `subject` (the kit or file it acts on).
    void openKitFolder(const QString &folder, const QString &control, const QString &subject,
                       PreparationViewState &view) const;
    void showInFolder(const QString &path, const QString &control, PreparationViewState &view) const;

private:
    void answer(const QString &control, const QString &subject, const std::optional<QString> &text,
                PreparationViewState &view) const;

    AppModel &m_app;
    PreparationNeighbours &m_neighbours;
    std::function<void()> m_viewChanged;
    std::function<QWidget *(QWidget *parent)> m_shareButtons;
    Keeper m_keeper;
};

// The snapshot the Preparation screen draws for the app model now; none without a planner.
[[nodiscard]] std::optional<PreparationInputs> preparationInputs(const AppModel &app);
// The patcher offer the preparation side works with for the plan now.
[[nodiscard]] std::optional<PatcherDownloadOffer> reviewedPatcherOffer(const AppModel &app);

} // namespace corbelan

#pragma once

#include "views/common/PreflightWidgets.h"
#include "views/preparation/InstallationScene.h"
#include "views/preparation/PreparationControls.h"

#include <QWidget>

class QVBoxLayout;

namespace corbelan {

class DisclosureButton;

// The panel of the installation area: what the user has to do next to get the target macOS onto
// the destination Mac, and how far that has got. It picks one of five layouts by the route and
// the USB situation, fills the step-by-step one with four numbered step cards, and always ends
// with links to the evidence and the Installer USB section.
//
// Main thread. It is built for one drawing of the pane: the scene comes from the pane's snapshot
// and its view state, which the disclosures and the Apple version picked change before asking the
// pane to draw again. Each control calls one model operation or changes one view flag.
class InstallationWorkspace final : public QWidget
{
    Q_OBJECT

public:
    enum class Layout { AlreadySupported, PostInstall, ConfirmRoute, SoftwareUpdate, StepByStep };

    struct StepCard
    {
        int number = 0;
        QString symbol;
        QString title;
        QString status;
        QString id;

        bool operator==(const StepCard &) const = default;
    };

    [[nodiscard]] static Layout layoutFor(const InstallationScene &scene);
    // The object name of the layout's column, which tells the layouts apart.
    [[nodiscard]] static QString layoutName(Layout layout);
    [[nodiscard]] static QList<StepCard> stepCards(const InstallationScene &scene);
    // The step-by-step layout's heading and its detail line.
    [[nodiscard]] static std::pair<QString, QString> stepsHeading(const InstallationScene &scene);
    // The caution lines of the step-by-step layout: downgrade, prerelease, then the plan's
    // blockers and requirements.
    [[nodiscard]] static QList<Fact> warnings(const InstallationScene &scene);
    // The facts about the installation drive in step 2.
    [[nodiscard]] static QList<Fact> driveFacts(const InstallationScene &scene);

    // `view` is the pane's view state; `controls` and `view` must outlive the workspace.
    InstallationWorkspace(const PreparationState &state, PreparationViewState &view,
                          const PreparationControls &controls, QWidget *parent = nullptr);

    [[nodiscard]] Layout currentLayout() const { return layoutFor(scene()); }

private:
    [[nodiscard]] InstallationScene scene() const { return {m_state, m_view}; }
    void build();
    void changeView(const PreparationViewState &view);
    // Places a section of the area and returns it.
    static QWidget *place(QWidget *section, QVBoxLayout *layout);

    void buildAlreadySupported(QVBoxLayout *layout, QWidget *owner);
    void buildPostInstall(const InstallationScene &scene, QVBoxLayout *layout, QWidget *owner);
    void buildConfirmRoute(QVBoxLayout *layout, QWidget *owner);
    void buildSoftwareUpdate(QVBoxLayout *layout, QWidget *owner);
    void buildSteps(const InstallationScene &scene, QVBoxLayout *layout, QWidget *owner);
    [[nodiscard]] QWidget *stepContent(const InstallationScene &scene, int number, QWidget *owner);
    [[nodiscard]] QWidget *downloadStep(const InstallationScene &scene, QWidget *owner);
    [[nodiscard]] QWidget *usbStep(const InstallationScene &scene, QWidget *owner);
    [[nodiscard]] QWidget *openCoreStep(const InstallationScene &scene, QWidget *owner);
    [[nodiscard]] QWidget *checkStep(const InstallationScene &scene, QWidget *owner);
    // Hands `row` the jump request when the pane's jump aims at `id`.
    QWidget *anchored(QWidget *row, const char *id) const;
    // A jump into the installation area that no row of this layout received lands on its top.
    void landUnanchoredJump(QWidget *body) const;
    // A disclosure bound to one flag of the view state; drawn open also while the flag is off
    // when `open` (what it discloses is shown regardless).
    [[nodiscard]] DisclosureButton *disclosure(const QString &title, bool PreparationViewState::*flag,
                                               const QString &id, QWidget *owner, bool open = false);

    PreparationState m_state;
    PreparationViewState &m_view;
    const PreparationControls &m_controls;
    QVBoxLayout *m_layout = nullptr;
};

} // namespace corbelan

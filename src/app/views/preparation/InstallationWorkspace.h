#pragma once

#include "views/common/PreflightWidgets.h"
#include "views/preparation/InstallationActions.h"
#include "views/preparation/InstallationScene.h"

#include <QWidget>

class QVBoxLayout;

namespace corbelan {

// The panel of the installation area: what the user has to do next to get the target macOS onto
// the destination Mac, and how far that has got. It picks one of five layouts by the route and
// the USB situation, fills the step-by-step one with four numbered step cards, and always ends
// with links to the evidence and the Installer USB section.
//
// Main thread. It keeps only the area's view state (disclosures, the picked Apple version);
// everything else comes from the scene handed to setScene() and is drawn afresh each time.
// Each control calls one action or changes one view flag, reported through viewStateChanged.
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

    InstallationWorkspace(InstallationActions actions, InstallationSections sections, QWidget *parent = nullptr);

    // Draws the area for new model values, keeping the view state.
    void setScene(const PreparationState &state);
    // Also how the pane opens the Apple alternates after a jump to "installer" or "usb".
    void setViewState(const PreparationViewState &view);
    [[nodiscard]] const PreparationViewState &viewState() const { return m_view; }
    [[nodiscard]] Layout currentLayout() const;

signals:
    void viewStateChanged(const corbelan::PreparationViewState &view);

private:
    [[nodiscard]] InstallationScene scene() const;
    void rebuild();
    void changeView(const PreparationViewState &view);
    void place(const InstallationSections::Section &section, QVBoxLayout *layout, QWidget *owner);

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
    // A disclosure bound to one flag of the view state.
    [[nodiscard]] QWidget *disclosure(const QString &title, bool PreparationViewState::*flag, const QString &id,
                                      QWidget *owner);

    InstallationActions m_actions;
    InstallationSections m_sections;
    std::optional<PreparationState> m_state;
    PreparationViewState m_view;
    QVBoxLayout *m_layout = nullptr;
};

} // namespace corbelan

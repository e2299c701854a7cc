#pragma once

#include "compat/plan/InstallationGuide.h"
#include "views/preparation/PreparationState.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace corbelan {

class NativeButton;
class ThemedLabel;

// The one-line next-step bar the pane places along its bottom edge when the window is too
// short for the installation area. It shows nothing unless the Mac is not yet on its target, its
// hardware was reported, its status has an installation route and the installer was found on a
// USB drive. Its button either asks for the OpenCore hand-off steps or opens the guide sheet.
class CompactInstallationAction final : public QWidget
{
    Q_OBJECT

public:
    struct Texts
    {
        QString status;
        QString button;
        QString identifier;

        bool operator==(const Texts &) const = default;
    };

    CompactInstallationAction(const PreparationInputs &inputs, std::function<void()> showGuide,
                              std::function<void()> showOpenCoreSteps, QWidget *parent = nullptr);

    [[nodiscard]] static bool visible(const PreparationInputs &inputs);
    [[nodiscard]] static Texts texts(const PreparationInputs &inputs);

    // Shows what `inputs` call for in the same bar and button, so focus stays where it is.
    void setInputs(const PreparationInputs &inputs);
    // A bar with nothing to show stays hidden, whoever shows it.
    void setVisible(bool visible) override;

private:
    std::function<void()> m_showGuide;
    std::function<void()> m_showOpenCoreSteps;
    ThemedLabel *m_status = nullptr;
    NativeButton *m_button = nullptr;
    bool m_empty = false;
    bool m_openCoreFirst = false;
};

// What the installation guide sheet is made with; none without a planner.
struct InstallationGuideSheetContent
{
    InstallationGuide::Route guide;
    bool manual = false;
    bool needsOpenCore = false;
    bool missingExpanded = false;
    bool afterExpanded = false;

    bool operator==(const InstallationGuideSheetContent &) const = default;

    [[nodiscard]] static std::optional<InstallationGuideSheetContent> make(
        const std::optional<CompatibilityAssessment> &plannerAssessment, const InstallationGuide &guides,
        const QString &guideKey, bool manual);
};

} // namespace corbelan

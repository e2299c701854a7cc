#pragma once

#include "compat/advice/VerdictPresentation.h"
#include "compat/engine/CompatibilityAssessment.h"
#include "media/PatcherStatus.h"
#include "system/HardwareProfile.h"
#include "views/overview/InstalledMacOSUpdates.h"

#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace corbelan {

// What the preparation controller knows of OpenCore Legacy Patcher on this Mac.
struct PatcherPackageState
{
    // The last reading of the patcher; none before the first.
    std::optional<PatcherStatus> patcher;
    // A verified package for the assessment's reviewed offer is saved.
    bool savedDownload = false;
    // A patcher package is downloading or being verified.
    bool downloading = false;

    bool operator==(const PatcherPackageState &) const = default;
};

// The toned box that states the verdict for the chosen target: label, headline, summary,
// Apple's security-update standing, the installed-update block when the target runs already,
// the patcher package, a link to the evidence and up to three key findings. One accessibility
// container, "verdict".
class VerdictPanel final : public QWidget
{
    Q_OBJECT

public:
    struct Context
    {
        bool manual = false;
        std::optional<HardwareProfile> profile;
        QList<Release> releases;
        std::optional<Release> installedRelease;
        PatcherPackageState patcher;
        MacOSUpdateCheckState updates;
    };

    struct Actions
    {
        std::function<void()> showEvidence;
        std::function<void()> showPreparation;
        InstalledMacOSUpdates::Actions updates;
    };

    VerdictPanel(const CompatibilityAssessment &assessment, const Context &context, Actions actions,
                 QWidget *parent = nullptr);

    // Info while the Mac runs the experimental target already, else the presentation's tone.
    [[nodiscard]] static Tone panelTone(const CompatibilityAssessment &assessment);
    // The security-update message after "Security updates: ", for Apple's route only.
    [[nodiscard]] static std::optional<QString> securityMessage(const CompatibilityAssessment &assessment);
    // The sentence under the key findings when `remaining` of them are not shown.
    [[nodiscard]] static QString remainingFindingsText(qsizetype remaining);

private:
    void addLabelRow(const VerdictPresentation &presentation);
    void addSecurityLine(const CompatibilityAssessment &assessment);
    void addLinksRow(const CompatibilityAssessment &assessment, const VerdictPresentation &presentation,
                     const Context &context);
    void addFindings(const CompatibilityAssessment &assessment, const VerdictPresentation &presentation);

    Actions m_actions;
    QVBoxLayout *m_content = nullptr;
};

} // namespace corbelan

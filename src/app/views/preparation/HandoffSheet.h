#pragma once

#include "compat/engine/CompatibilityAssessment.h"
#include "compat/plan/InstallationGuide.h"
#include "kit/RecoveryUSBReport.h"
#include "views/common/PreflightWidgets.h"
#include "views/preparation/InstallationStyles.h"

#include <QDialog>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace corbelan {

class PaneScrollArea;
class PlannerModel;
class ThemedLabel;

// What the hand-off sheet shows: the route of the installation guide, the scenario and the last
// USB scan.
struct HandoffInputs
{
    // The installation guide's route key; "appleUpgrade" is the Apple update route.
    QString routeKey;
    InstallationGuide::Route guide;
    QString safety;
    QString crossMacUpdate;
    QString crossMac;
    // The scenario was entered by hand, so the destination is another Mac.
    bool manual = false;
    bool needsOpenCore = false;
    CompatibilityAssessment assessment;
    std::optional<RecoveryUSBScan> recoveryUSB;

    // The route `key` of `document` with its shared texts.
    void useGuide(const InstallationGuide &document, const QString &key);

    [[nodiscard]] bool appleUpdateRoute() const { return routeKey == QLatin1String("appleUpgrade"); }

    bool operator==(const HandoffInputs &) const = default;
};

// The step-by-step installation guide for the destination Mac, a window-modal sheet over the
// Preparation pane: the route's steps, warnings from the scenario and the last USB scan, the
// official instructions, help for an installer that does not show up, notes for after the
// installation, and the phone-plan button. Web links open only through ExternalLink (https
// only). Its own state is the two disclosures; setInputs() redraws the rest.
class InstallationHandoffSheet final : public QDialog
{
    Q_OBJECT

public:
    using Troubleshooting = std::function<void(const QString &topic)>;

    // The drive whose findings the sheet reports: the best-scoring scanned drive for the target,
    // whether or not it holds the installer.
    [[nodiscard]] static std::optional<RecoveryUSBReport> inspectedDrive(const HandoffInputs &inputs);
    // The sheet's caution and information lines above the steps.
    [[nodiscard]] static QList<Fact> notices(const HandoffInputs &inputs);

    // `planner` may be null: the phone-plan button then does nothing.
    InstallationHandoffSheet(HandoffInputs inputs, Troubleshooting showTroubleshooting, PlannerModel *planner,
                             QWidget *parent = nullptr, const HandoffSheetStyle &style = HandoffSheetStyle::standard());

    void setInputs(const HandoffInputs &inputs);
    [[nodiscard]] const HandoffInputs &inputs() const { return m_inputs; }

private:
    void rebuildBody();
    void addSteps(QVBoxLayout *layout, QWidget *owner);
    void addMissingHelp(QVBoxLayout *layout, QWidget *owner);
    // Closes the sheet, then opens the troubleshooting topic of the route in force now.
    void openHelp();

    HandoffInputs m_inputs;
    Troubleshooting m_showTroubleshooting;
    const HandoffSheetStyle &m_style;
    bool m_missingExpanded = false;
    bool m_afterExpanded = false;
    ThemedLabel *m_title = nullptr;
    ThemedLabel *m_destination = nullptr;
    PaneScrollArea *m_scroll = nullptr;
};

} // namespace corbelan

#pragma once

#include "design/AccentActionButton.h"

#include <QPointer>

#include <functional>

namespace corbelan {

class PlannerModel;

// The share button of the phone plan: the design system's action button that opens the share
// picker next to itself for the planner it points at. Title and identifier are fixed when it
// is made; the planner may change.
class SharePlanButton final : public AccentActionButton
{
    Q_OBJECT

public:
    static constexpr const char *kDefaultTitle = "Save Plan to Phone…";
    static constexpr const char *kDefaultIdentifier = "planner-share";

    explicit SharePlanButton(PlannerModel *planner, const QString &title = QString::fromUtf8(kDefaultTitle),
                             const QString &identifier = QString::fromLatin1(kDefaultIdentifier),
                             QWidget *parent = nullptr);

    void setPlanner(PlannerModel *planner);
    // Shares the plan of whichever planner `source` answers at the press, for a button that a
    // screen keeps while the scenario changes.
    void followPlanner(std::function<PlannerModel *()> source) { m_source = std::move(source); }

private:
    QPointer<PlannerModel> m_planner;
    std::function<PlannerModel *()> m_source;
};

} // namespace corbelan

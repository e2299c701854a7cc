/*
 * A titled button that asks a planner to share its plan, passing itself along with the request.
 * The planner is looked up at each activation, so a later change takes effect without rebuilding
 * the button.
 */
#include "views/common/SharePlanButton.h"

#include "design/Theme.h"
#include "models/PlannerModel.h"

namespace corbelan {

SharePlanButton::SharePlanButton(PlannerModel *planner, const QString &title, const QString &identifier,
                                 QWidget *parent)
    : AccentActionButton(title, parent)
    , m_planner(planner)
{
    setObjectName(identifier);
    setTitleColor(Theme::Color::text);
    setAccessibleName(title);
    setAccessibleDescription(QStringLiteral("Choose a native sharing service for the offline HTML file."));
    setAction([this] {
        // When m_source is set its answer is final: null means nothing happens, with no fallback
        // to m_planner.
        if (PlannerModel *current = m_source ? m_source() : m_planner.data())
            current->sharePlan(this);
    });
}

void SharePlanButton::setPlanner(PlannerModel *planner)
{
    m_planner = planner;
}

} // namespace corbelan

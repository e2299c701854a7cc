#pragma once

#include "design/AccentActionButton.h"

#include <QPointer>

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

    void setPlanner(PlannerModel *planner) { m_planner = planner; }

private:
    QPointer<PlannerModel> m_planner;
};

} // namespace corbelan

#pragma once

#include "views/preparation/InstallationJourney.h"
#include "views/preparation/InstallationStyles.h"

#include <QWidget>

namespace corbelan {

// One milestone of the route map: its symbol in a circle, highlighted while current, over the
// title and the detail. Assistive technology reads it as one element.
class RouteMilestoneView final : public QWidget
{
    Q_OBJECT

public:
    explicit RouteMilestoneView(const RouteMilestone &milestone, QWidget *parent = nullptr,
                                const RouteMapStyle &style = RouteMapStyle::standard());

    [[nodiscard]] const RouteMilestone &milestone() const { return m_milestone; }

private:
    RouteMilestone m_milestone;
};

// One numbered status line: the title, the value in its tone and, when there is one, the detail.
class JourneyStatusView final : public QWidget
{
    Q_OBJECT

public:
    explicit JourneyStatusView(const JourneyStatusLine &line, QWidget *parent = nullptr,
                               const RouteMapStyle &style = RouteMapStyle::standard());

    [[nodiscard]] const JourneyStatusLine &line() const { return m_line; }

private:
    JourneyStatusLine m_line;
};

namespace RouteMap {

// The route-map card ("installation-route-map"): three milestones joined by arrows.
[[nodiscard]] QWidget *card(const PreparationState &state, QWidget *parent = nullptr,
                            const RouteMapStyle &style = RouteMapStyle::standard());
// The step status lines, stacked ("installation-journey-status").
[[nodiscard]] QWidget *stepStatus(const PreparationState &state, QWidget *parent = nullptr);
// A symbol beside a title and its detail: one line of the OpenCore hand-off steps.
[[nodiscard]] QWidget *workflowLine(const QString &symbol, const QString &title, const QString &detail,
                                    QWidget *parent = nullptr);

} // namespace RouteMap

} // namespace corbelan

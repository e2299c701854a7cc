#pragma once

#include "compat/plan/InstallationGuide.h"

#include <QWidget>

namespace corbelan {

struct TopicDetailState;

// The startup help of one installation route, in place of the checks of the "boot" topic: each
// help step as a disclosure over its detail and the help's official page, or, for a route
// without help, the route's note and its reference page; then what to do when the problem keeps
// returning after a restart. The disclosures are kept in `state`, which must outlive the widget.
class StartupTroubleshooting final : public QWidget
{
    Q_OBJECT

public:
    StartupTroubleshooting(const InstallationGuide::Route &route, TopicDetailState &state, QWidget *parent = nullptr);
};

} // namespace corbelan

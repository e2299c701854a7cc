#pragma once

#include <QSet>
#include <QString>

namespace corbelan {

// What the reader opened inside one troubleshooting topic. It belongs to the topic shown: a
// different topic starts with everything closed, while redrawing the same topic keeps it.
struct TopicDetailState
{
    QString adviceId;
    bool moreExpanded = false;
    bool scopeExpanded = false;
    // Positions (from 0) of the open startup-help steps; several may be open at once.
    QSet<int> expandedSteps;
    bool restartsExpanded = false;

    bool operator==(const TopicDetailState &) const = default;
};

} // namespace corbelan

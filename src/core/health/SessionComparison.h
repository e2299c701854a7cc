#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace corbelan {

struct PerformanceSession;

// Two recordings of the same task side by side: a row per figure both sessions give, judged only
// when both ran at least a minute with average CPU loads within 10 points of each other. Pure;
// reads only the sessions' points.
struct SessionComparison
{
    struct Row
    {
        enum class Change { Better, Worse, Same, NotJudged };

        // The label, also the row's identity.
        QString metric;
        QString before;
        QString after;
        Change change = Change::NotJudged;

        bool operator==(const Row &) const = default;
    };

    static constexpr double similarLoad = 0.1;
    static constexpr double minimumDuration = 60;

    QList<Row> rows;
    bool comparable = false;
    std::optional<double> beforeLoad;
    std::optional<double> afterLoad;
    bool tooShort = false;

    bool operator==(const SessionComparison &) const = default;

    [[nodiscard]] static SessionComparison compare(const PerformanceSession &before, const PerformanceSession &after);
    // One paragraph wording the result.
    [[nodiscard]] QString summary() const;
};

} // namespace corbelan

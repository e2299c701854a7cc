#pragma once

#include "models/HealthStatus.h"
#include "views/health/workbench/WorkbenchPrompts.h"

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QHBoxLayout;

namespace corbelan {

class FindingCard;
class HealthModel;
class SessionTimeline;

// One recorded session with its analysis: actions, title and facts, the summary strip, the
// comparison with another recording, the timeline, the findings and the busiest processes.
// Drawn from the health model's sessions family, whose selected session and analysis it needs;
// its actions call the model. The highlighted finding is the page's and changes in place.
class SessionDetail final : public QWidget
{
    Q_OBJECT

public:
    using Highlight = std::function<void(const std::optional<QString> &)>;

    SessionDetail(HealthModel &health, const HealthSessionsStatus &shown, const std::optional<QString> &highlighted,
                  Highlight setHighlighted, const WorkbenchPrompts &prompts, QWidget *parent = nullptr);

    // The facts under the title joined by " · ".
    [[nodiscard]] static QString factLine(const PerformanceSession &session);
    // The six whole-session figures: title and value.
    [[nodiscard]] static QList<std::pair<QString, QString>> stats(const SessionAnalysis &analysis);
    // The comparison's column headings, earlier first.
    [[nodiscard]] static std::pair<QString, QString> headings(const QDateTime &thisStart,
                                                              const PerformanceSessionSummary &other);
    // Text shown and the name read out for a row's change.
    [[nodiscard]] static std::pair<QString, QString> changeText(SessionComparison::Row::Change change);

    [[nodiscard]] QComboBox *picker() const { return m_picker; }
    [[nodiscard]] SessionTimeline *timeline() const { return m_timeline; }
    // Moves the highlight on the timeline and the finding cards.
    void setHighlighted(const std::optional<QString> &highlighted);

private:
    QHBoxLayout *actionRow();
    QWidget *summaryStrip(const SessionAnalysis &analysis);
    QWidget *comparisonPanel(const HealthSessionsStatus &status);

    HealthModel &m_health;
    PerformanceSession m_session;
    WorkbenchPrompts m_prompts;
    std::optional<QString> m_highlighted;
    QComboBox *m_picker = nullptr;
    SessionTimeline *m_timeline = nullptr;
    // The finding cards with their findings' ids.
    QList<std::pair<QString, FindingCard *>> m_cards;
};

} // namespace corbelan

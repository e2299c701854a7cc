#pragma once

#include "models/HealthStatus.h"
#include "views/health/workbench/WorkbenchPrompts.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QVBoxLayout;

namespace corbelan {

class FindingCard;
class HealthModel;
class InstrumentPanel;
class MenuPicker;
class SessionTimeline;
class ThemedLabel;

// One recorded session with its analysis: actions, title and facts, the summary strip, the
// comparison with another recording, the timeline, the findings and the busiest processes.
// Drawn from the health model's sessions family, whose selected session and analysis it needs;
// its actions call the model. The highlighted finding is the page's and changes in place.
//
// A line of supporting text as the workbench's pages draw it: small, secondary, wrapped.
[[nodiscard]] ThemedLabel *supportingText(const QString &text, QWidget *parent);

// The detail lasts while the same session with the same analysis is open: a new title, another
// comparison or another list of sessions is drawn in place (setStatus), so the finding cards, an
// open explanation in one of them and the focus stay.
class SessionDetail final : public QWidget
{
    Q_OBJECT

public:
    using Highlight = std::function<void(const std::optional<QString> &)>;

    static constexpr int kMetricWidth = 200;
    static constexpr int kChangeWidth = 70;
    static constexpr int kPickerWidth = 320;
    static constexpr int kPickerMinimumWidth = 160;
    // A stat's value may shrink this far before it is cut.
    static constexpr qreal kStatMinimumScale = 0.8;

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
    // Whether `shown` is drawn by updating this detail: the same session with the same analysis.
    [[nodiscard]] bool shows(const HealthSessionsStatus &shown) const;

    [[nodiscard]] QComboBox *picker() const;
    [[nodiscard]] SessionTimeline *timeline() const { return m_timeline; }
    // Moves the highlight on the timeline and the finding cards.
    void setHighlighted(const std::optional<QString> &highlighted);
    // Draws a newer state of the same session in place: its title and facts, the comparison.
    void setStatus(const HealthSessionsStatus &shown);

private:
    QWidget *actionRow();
    QVBoxLayout *titleBlock();
    QWidget *summaryStrip(const SessionAnalysis &analysis);
    void addFindings(QVBoxLayout *column, const QList<SessionFinding> &findings, Highlight setHighlighted);
    void drawComparison(const HealthSessionsStatus &status);
    void fillPicker(const HealthSessionsStatus &status);
    QWidget *comparisonContent(const std::optional<HealthComparison> &comparison);
    QWidget *comparisonTable(const HealthComparison &comparison);
    QWidget *comparisonRow(const SessionComparison::Row &row, int oneLine, QWidget *parent);

    HealthModel &m_health;
    PerformanceSession m_session;
    SessionAnalysis m_analysis;
    WorkbenchPrompts m_prompts;
    std::optional<QString> m_highlighted;
    ThemedLabel *m_title = nullptr;
    ThemedLabel *m_facts = nullptr;
    // Where the compare panel goes, and the panel while at least two sessions are kept.
    QVBoxLayout *m_comparePlace = nullptr;
    QPointer<InstrumentPanel> m_compare;
    QPointer<MenuPicker> m_picker;
    QPointer<QWidget> m_comparisonContent;
    std::optional<HealthComparison> m_comparison;
    QList<PerformanceSessionSummary> m_sessions;
    SessionTimeline *m_timeline = nullptr;
    // The finding cards with their findings' ids.
    QList<std::pair<QString, FindingCard *>> m_cards;
};

} // namespace corbelan

#pragma once

#include "foundation/Tone.h"
#include "health/PerformanceSession.h"
#include "views/health/workbench/WorkbenchPrompts.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace corbelan {

class AppModel;
class HealthModel;
class InteractiveControl;

// The Workbench tab: the header, the model's message, and either the recording card with the
// list of recorded sessions or, while a session is open and nothing records, its detail. Rebuilt
// from the health model on every change; it keeps only the highlighted finding. Main thread.
class WorkbenchView final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kKeptSessions = 30;
    static constexpr qsizetype kHistoryPoints = 180;

    WorkbenchView(AppModel &model, HealthModel &health, QWidget *parent = nullptr,
                  WorkbenchPrompts prompts = WorkbenchPrompts::standard());

    [[nodiscard]] const std::optional<QString> &highlighted() const { return m_highlighted; }
    void setHighlighted(const std::optional<QString> &highlighted);
    // The page's current content, replaced on every rebuild.
    [[nodiscard]] QWidget *body() const { return m_body; }

    // The chips of a session row, in order: text and tone.
    [[nodiscard]] static QList<std::pair<QString, Tone>> chips(const PerformanceSessionSummary &summary);
    // The line under a session row's title.
    [[nodiscard]] static QString rowDetail(const PerformanceSessionSummary &summary);
    // The CPU values of the newest points of a running recording, oldest first.
    [[nodiscard]] static QList<double> recentCPU(const PerformanceSession &session);

private:
    void rebuild();
    QWidget *recordingCard();
    QWidget *sessionList();

    HealthModel &m_health;
    WorkbenchPrompts m_prompts;
    std::optional<QString> m_highlighted;
    QVBoxLayout *m_column = nullptr;
    QPointer<QWidget> m_body;
};

} // namespace corbelan

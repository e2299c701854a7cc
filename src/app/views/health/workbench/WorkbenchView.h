#pragma once

#include "foundation/Tone.h"
#include "models/HealthStatus.h"
#include "views/common/KeptWidgets.h"
#include "views/health/workbench/WorkbenchPrompts.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace corbelan {

class AppModel;
class Callout;
class HealthModel;
class RecordingCard;
class ScreenBinding;
class SessionDetail;

// The Workbench tab: the header, the model's message, and either the recording card with the
// list of recorded sessions or, while a session is open and nothing records, its detail. It
// draws the health model's recording and sessions families through one binding and keeps only
// the highlighted finding, with the session it was chosen on. A redraw changes only what
// changed: a recording's card, with its buttons, is the same for the whole recording and takes
// each new reading in place; the list is built again only when the sessions change, and the
// detail only when another session or analysis is open (a rename, a comparison or a message is
// drawn in place). The model's message shows above either face. Main thread.
class WorkbenchView final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kKeptSessions = 30;
    static constexpr qsizetype kHistoryPoints = 180;

    WorkbenchView(AppModel &model, HealthModel &health, QWidget *parent = nullptr,
                  WorkbenchPrompts prompts = WorkbenchPrompts::standard());

    // The finding highlighted on the open session's timeline; none while no session is open, and
    // none on a session other than the one it was chosen on.
    [[nodiscard]] std::optional<QString> highlighted() const;
    void setHighlighted(const std::optional<QString> &highlighted);
    // The page's content below the message: the detail, or the card with the list.
    [[nodiscard]] QWidget *body() const { return m_body; }
    [[nodiscard]] ScreenBinding *binding() const { return m_binding; }

    // The chips of a session row, in order: text and tone.
    [[nodiscard]] static QList<std::pair<QString, Tone>> chips(const PerformanceSessionSummary &summary);
    // The line under a session row's title.
    [[nodiscard]] static QString rowDetail(const PerformanceSessionSummary &summary);
    // The CPU values of the newest points of a running recording, oldest first.
    [[nodiscard]] static QList<double> recentCPU(const QList<std::optional<double>> &cpu);

    // "CPU, memory, temperatures, fans, speed limits": what a recording here keeps.
    [[nodiscard]] static QString recordedReadings(const SensorInventory &inventory);

    // What the page draws.

    struct Shown
    {
        HealthRecordingStatus recording;
        HealthSessionsStatus sessions;
        std::optional<QString> highlighted;
        // What this system lets a recording read, which the idle card names.
        SensorInventory inventory;

        bool operator==(const Shown &) const = default;
    };

private:
    enum class Face { Overview, Detail };

    void draw(const Shown &shown);
    void drawDetail(const Shown &shown);
    void drawMessage(const std::optional<QString> &message);
    void replaceBody(QWidget *body);
    void drawCard(const HealthRecordingStatus &recording);
    QWidget *idleCard();
    QWidget *sessionList(const QList<PerformanceSessionSummary> &sessions);

    HealthModel &m_health;
    WorkbenchPrompts m_prompts;
    // The highlighted finding, with the session it was chosen on: it comes back with that session
    // and is not carried to another one.
    struct Highlight
    {
        QUuid session;
        QString finding;
    };
    std::optional<Highlight> m_highlighted;
    ScreenBinding *m_binding = nullptr;
    KeptWidgets m_kept{this};
    std::optional<Shown> m_shown;
    std::optional<Face> m_face;
    QVBoxLayout *m_column = nullptr;
    QPointer<Callout> m_message;
    QPointer<QWidget> m_body;
    // In the overview: the card's and the list's places, the card drawn and the list.
    QVBoxLayout *m_overview = nullptr;
    QPointer<QWidget> m_card;
    QPointer<QLabel> m_idleText;
    QPointer<RecordingCard> m_recordingCard;
    QPointer<QWidget> m_list;
    QPointer<SessionDetail> m_detail;
};

} // namespace corbelan

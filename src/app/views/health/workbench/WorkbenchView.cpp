/*
 * Shows the Workbench page with one of two faces: the overview, with a recording card above the
 * saved sessions, or the detail of an opened session. The health model's signals lead to a fresh
 * Shown snapshot, and draw() compares it with the last one to keep the widgets that still fit.
 * Clicks call the model and leave the page alone; the page changes when the model reports back.
 * Only the highlighted finding is the view's own state, so setting it asks for a redraw directly.
 * Replaced widgets are hidden first and deleted later, because a click inside them may still be
 * running.
 */
#include "views/health/workbench/WorkbenchView.h"

#include "design/Callout.h"
#include "design/DesignAccessibility.h"
#include "design/Divider.h"
#include "design/ElidedLabel.h"
#include "design/InteractiveControl.h"
#include "design/NativeButton.h"
#include "design/QuietButton.h"
#include "design/SectionHeading.h"
#include "design/StatusChip.h"
#include "design/SurfacePanel.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"
#include "health/SessionAnalyzerWording.h"
#include "models/HealthModel.h"
#include "views/common/ScreenBinding.h"
#include "views/common/WrappingRowLayout.h"
#include "views/health/instruments/Instrument.h"
#include "views/health/workbench/RecordingCard.h"
#include "views/health/workbench/SessionDetail.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corbelan {

namespace {

constexpr int kColumnWidth = 1040;

// "2 seconds", "1.5 seconds".
QString everySeconds(double seconds)
{
    // Exactly 1 drops the number, so the sentence reads "every second" and not "every 1 seconds".
    return seconds == 1 ? QStringLiteral("second") : QString::number(seconds) + QStringLiteral(" seconds");
}

QString idleText(const SensorInventory &inventory)
{
    return QStringLiteral("Start recording, then do whatever makes your Mac slow, hot or loud. Tessary saves ")
           + WorkbenchView::recordedReadings(inventory) + QStringLiteral(" and the busiest apps every ")
           + everySeconds(HealthModel::recordingPointSpacing()) + QLatin1Char('.');
}

} // namespace

// The sensors count only once the sampler found them here: before, and on a system without them,
// the card promises the processor and memory alone.
QString WorkbenchView::recordedReadings(const SensorInventory &inventory)
{
    // Only the Available state counts, so with fans as the one sensor found the result is "CPU,
    // memory, fans".
    const auto found = [](const MetricAvailability &metric) {
        return metric.state == MetricAvailability::State::Available;
    };
    QStringList readings{QStringLiteral("CPU"), QStringLiteral("memory")};
    if (found(inventory.temperatures))
        readings << QStringLiteral("temperatures");
    if (found(inventory.fans))
        readings << QStringLiteral("fans");
    if (found(inventory.speedLimit))
        readings << QStringLiteral("speed limits");
    return readings.join(QStringLiteral(", "));
}

// A value the summary lacks gives no chip, and neither does a speed limit of 100. An interrupted
// session with a lowest limit of 80 gets "Interrupted" and then "Limited to 80%".
QList<std::pair<QString, Tone>> WorkbenchView::chips(const PerformanceSessionSummary &summary)
{
    QList<std::pair<QString, Tone>> result;
    if (summary.end == PerformanceSession::EndReason::Interrupted)
        result.append({QStringLiteral("Interrupted"), Tone::Neutral});
    if (summary.minSpeedLimit && *summary.minSpeedLimit < 100)
        result.append({QStringLiteral("Limited to ") + QString::number(*summary.minSpeedLimit) + QStringLiteral("%"),
                       Tone::Caution});
    if (summary.maxPressure && *summary.maxPressure >= 2)
        result.append({QStringLiteral("Memory pressure"), Tone::Caution});
    return result;
}

QString WorkbenchView::rowDetail(const PerformanceSessionSummary &summary)
{
    QString detail = HealthModel::mediumDateTime(summary.startedAt) + QStringLiteral(" · ")
                     + SessionAnalyzer::duration(summary.duration);
    if (summary.markers > 0)
        detail += QStringLiteral(" · ") + QString::number(summary.markers) + QStringLiteral(" marked");
    return detail;
}

// The window is cut before missing samples are dropped, so gaps shorten the result instead of
// pulling in older values: 3 gaps among the last kHistoryPoints entries leave 3 values fewer. A
// list shorter than the window is taken from its start.
QList<double> WorkbenchView::recentCPU(const QList<std::optional<double>> &cpu)
{
    QList<double> values;
    for (qsizetype i = std::max<qsizetype>(0, cpu.size() - kHistoryPoints); i < cpu.size(); ++i)
        if (cpu[i])
            values << *cpu[i];
    return values;
}

// `health` is kept for the view's whole life and has to outlive it. The prompts are called without
// a check, and an empty std::function throws when called, so `confirm` must be set.
WorkbenchView::WorkbenchView(AppModel &, HealthModel &health, QWidget *parent, WorkbenchPrompts prompts)
    : QWidget(parent)
    , m_health(health)
    , m_prompts(std::move(prompts))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("health-workbench"));
    // The canvas follows the width of the viewport. With the horizontal bar off, content that is
    // too wide can't be scrolled to, so the rows have to wrap or shorten their text.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto *canvas = new QWidget;
    canvas->setAutoFillBackground(false);
    auto *centred = new QHBoxLayout(canvas);
    centred->setContentsMargins(Theme::Space::xl, Theme::Space::l, Theme::Space::xl, Theme::Space::xxl);
    auto *columnHolder = new QWidget(canvas);
    columnHolder->setObjectName(QStringLiteral("workbench-column"));
    columnHolder->setMaximumWidth(kColumnWidth);
    // As wide as the page allows up to the limit, centred beyond it, whatever the face shows: a
    // column sized by its content would narrow and jump between the empty list and a recording.
    columnHolder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_column = new QVBoxLayout(columnHolder);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(Theme::Space::l);
    // The column takes the width first and the two stretches share what is left: with 1200 inside
    // the margins, 80 goes to each side of the 1040 column.
    centred->setSpacing(0);
    centred->addStretch(0);
    centred->addWidget(columnHolder, 1);
    centred->addStretch(0);
    scroll->setWidget(canvas);

    auto *header = new QVBoxLayout;
    header->setSpacing(3);
    auto *title = new ThemedLabel(QStringLiteral("Performance Workbench"), Theme::Font::paneTitle(), Theme::Color::text,
                                  ThemedLabel::Wrap::Off, columnHolder);
    title->setObjectName(QStringLiteral("workbench-title"));
    markSummarised(title, QAccessible::Heading);
    header->addWidget(title);
    header->addWidget(supportingText(
        QStringLiteral("Record your Mac while a problem happens, then see what changed and which apps were busy."),
        columnHolder));
    m_column->addLayout(header);
    // Holds the header and body at the top of a tall page. It has to stay last, so later widgets
    // are inserted by index and not appended.
    m_column->addStretch(1);

    m_binding = new ScreenBinding(this);
    m_binding->follow(health, &HealthModel::recordingStatusChanged)
        .follow(health, &HealthModel::sessionsStatusChanged)
        .follow(health, &HealthModel::vitalsStatusChanged);
    // The first lambda collects everything the page depends on and the second draws from that
    // alone. A new input belongs in Shown, and its signal among those followed above.
    m_binding->draw<Shown>(
        [this] {
            return Shown{m_health.recordingStatus(), m_health.sessionsStatus(), highlighted(),
                         m_health.vitalsStatus().inventory};
        },
        [this](const Shown &shown) { draw(shown); });
    m_binding->redraw();
}

// A highlight counts only for the session it was set on, so it never carries over to another one.
// It is not erased when a different session opens, and shows again if its own session returns
// before it is changed.
std::optional<QString> WorkbenchView::highlighted() const
{
    const std::optional<PerformanceSession> &open = m_health.sessionsStatus().selected;
    if (!m_highlighted || !open || open->id != m_highlighted->session)
        return std::nullopt;
    return m_highlighted->finding;
}

void WorkbenchView::setHighlighted(const std::optional<QString> &highlighted)
{
    const std::optional<PerformanceSession> &open = m_health.sessionsStatus().selected;
    // The finding is stored with the open session's id, which highlighted() checks later. With no
    // session open there is nothing to tie it to, so it is cleared.
    if (highlighted && open)
        m_highlighted = Highlight{open->id, *highlighted};
    else
        m_highlighted.reset();
    m_binding->redraw();
}

// Whatever is rebuilt, the focus goes back to the control that had it, or to the one of the same
// name in the new content.
void WorkbenchView::draw(const Shown &shown)
{
    // Pairs with endRedraw() at the end. The helpers may return early, but this method must not,
    // or the pair is left open.
    m_kept.beginRedraw();
    const HealthSessionsStatus &sessions = shown.sessions;
    // The outcome of what the user just did shows where they are, on a session's page too.
    drawMessage(sessions.message);
    // A running recording wins over an opened session, so its card is in view. A session that is
    // selected but has no analysis yet also stays on the overview.
    const Face face =
        sessions.selected && sessions.analysis && !shown.recording.recording ? Face::Detail : Face::Overview;
    if (face == Face::Detail) {
        drawDetail(shown);
    } else {
        // m_overview belongs to the body built here and goes with it, so use it only while this
        // face is up. replaceBody() also forgets the card and the list, which makes the steps
        // below build both again.
        if (m_face != face || !m_body) {
            auto *body = new QWidget;
            m_overview = new QVBoxLayout(body);
            m_overview->setContentsMargins(0, 0, 0, 0);
            m_overview->setSpacing(Theme::Space::l);
            replaceBody(body);
        }
        drawCard(shown.recording);
        // drawCard() keeps an idle card that is already up, so sensors found since then reach its
        // text only here.
        if (m_idleText)
            m_idleText->setText(idleText(shown.inventory));
        // Rows are rebuilt only when the summaries differ from those last drawn, so a recording's
        // progress doesn't replace them. After a visit to the detail m_list is empty, and the list
        // is built even if nothing changed.
        if (!m_list || !m_shown || m_shown->sessions.sessions != sessions.sessions) {
            QWidget *list = sessionList(sessions.sessions);
            if (m_list) {
                // replaceWidget() hands back the old layout item, which the caller owns, hence the
                // delete. The old widget is separate and goes through deleteLater().
                delete m_overview->replaceWidget(m_list, list);
                m_list->hide();
                m_list->deleteLater();
            } else {
                m_overview->addWidget(list);
            }
            m_list = list;
        }
    }
    // Set last, because the comparisons above and in drawDetail() need the values of the previous
    // draw.
    m_face = face;
    m_shown = shown;
    m_kept.endRedraw();
}

// The same session with the same analysis keeps its detail, drawn anew in place: its cards, an
// open explanation and the focus stay.
void WorkbenchView::drawDetail(const Shown &shown)
{
    if (m_face == Face::Detail && m_detail && m_detail->shows(shown.sessions)) {
        m_detail->setStatus(shown.sessions);
        m_detail->setHighlighted(shown.highlighted);
        return;
    }
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    // A choice made in the detail comes back through setHighlighted() and a redraw. That redraw
    // finds the same detail and updates it in place, so the control that was clicked survives.
    auto *detail = new SessionDetail(
        m_health, shown.sessions, shown.highlighted, [this](const std::optional<QString> &id) { setHighlighted(id); },
        m_prompts, body);
    column->addWidget(detail);
    replaceBody(body);
    // Assigned after replaceBody(), which clears m_detail.
    m_detail = detail;
}

// Covers each change: new text goes into the callout already there, a first message creates one,
// and no message removes it.
void WorkbenchView::drawMessage(const std::optional<QString> &message)
{
    if (message && m_message) {
        m_message->titleLabel()->setText(*message);
        return;
    }
    if (message) {
        m_message = new Callout(Tone::Info, GlyphMark::Info, *message, std::nullopt,
                                QStringLiteral("workbench-message"), nullptr, m_column->parentWidget());
        m_column->insertWidget(1, m_message);
    } else if (m_message) {
        m_column->removeWidget(m_message);
        m_message->hide();
        m_message->deleteLater();
        // Cleared now although the widget lives until its deferred deletion, since replaceBody()
        // tests this pointer to find the body's position.
        m_message.clear();
    }
}

// The old content may be running the click that led here: it goes once the event is done.
void WorkbenchView::replaceBody(QWidget *body)
{
    if (m_body) {
        m_body->hide();
        m_column->removeWidget(m_body);
        m_body->deleteLater();
    }
    // The old widgets still exist until the event loop deletes them. Without these resets,
    // drawCard() and drawDetail() would go on updating content that is no longer shown.
    m_card.clear();
    m_recordingCard.clear();
    m_list.clear();
    m_detail.clear();
    // The header is item 0 and a message, if there is one, item 1. draw() settles the message
    // before the body, so the test is up to date here.
    m_column->insertWidget(m_message ? 2 : 1, body);
    m_body = body;
}

// m_card is whichever card is up, and m_recordingCard is set only while that is the recording one.
// Together they tell whether to update the card, leave it or swap it.
void WorkbenchView::drawCard(const HealthRecordingStatus &recording)
{
    if (recording.recording && m_recordingCard) {
        m_recordingCard->setRecording(recording);
        return;
    }
    if (!recording.recording && m_card && !m_recordingCard)
        return;
    QWidget *card = nullptr;
    if (recording.recording) {
        m_recordingCard = new RecordingCard([this] { m_health.markSlowdown(); },
                                            [this] { m_health.stopRecording(PerformanceSession::EndReason::Stopped); });
        m_recordingCard->setRecording(recording);
        card = m_recordingCard;
    } else {
        // Marks the idle card as the one in place, so the next draw without a recording returns
        // early above.
        m_recordingCard.clear();
        card = idleCard();
    }
    // Swapped at the same position, so the session list below stays untouched.
    if (m_card) {
        delete m_overview->replaceWidget(m_card, card);
        m_card->hide();
        m_card->deleteLater();
    } else {
        m_overview->insertWidget(0, card);
    }
    m_card = card;
}

QWidget *WorkbenchView::idleCard()
{
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(Theme::Space::l, Theme::Space::l, Theme::Space::l, Theme::Space::l);
    row->setSpacing(Theme::Space::l);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(new ThemedLabel(QStringLiteral("Record a performance session"), Theme::Font::section(),
                                     Theme::Color::text, ThemedLabel::Wrap::On, content));
    // Kept in a member so that draw() can rewrite the text without building the card again.
    m_idleText = supportingText(idleText(m_health.vitalsStatus().inventory), content);
    m_idleText->setObjectName(QStringLiteral("workbench-idle-text"));
    texts->addWidget(m_idleText);
    row->addLayout(texts, 1);
    row->addSpacing(Theme::Space::s);
    // Only asks the model to start; the recording card replaces this one when a later draw sees
    // the recording.
    row->addWidget(new NativeButton(
                       QStringLiteral("Start Recording"), NativeButton::Role::Primary,
                       QStringLiteral("workbench-start"), [this] { m_health.startRecording(); }, content),
                   0, Qt::AlignVCenter);
    return groupedSurface(content);
}

QWidget *WorkbenchView::sessionList(const QList<PerformanceSessionSummary> &sessions)
{
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Theme::Space::s);
    column->addWidget(new SectionHeading(
        QStringLiteral("Recorded sessions"),
        sessions.isEmpty() ? std::nullopt
                           : std::optional(QStringLiteral("Saved only on this Mac. The newest ")
                                           + QString::number(kKeptSessions) + QStringLiteral(" are kept.")),
        list));
    if (sessions.isEmpty()) {
        auto *empty = new ThemedLabel(QStringLiteral("No sessions yet. Your first recording will appear here with an "
                                                     "analysis."),
                                      Theme::Font::body(), Theme::Color::secondaryText, ThemedLabel::Wrap::On, list);
        empty->setObjectName(QStringLiteral("workbench-empty"));
        empty->setContentsMargins(0, Theme::Space::s, 0, Theme::Space::s);
        column->addWidget(empty);
        // Leaves before the rows and the delete button, so an empty list offers nothing to delete.
        return list;
    }

    auto *rows = new QWidget;
    auto *stack = new QVBoxLayout(rows);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    for (qsizetype i = 0; i < sessions.size(); ++i) {
        const PerformanceSessionSummary &summary = sessions[i];
        // Dividers stand between rows only: three sessions get two.
        if (i > 0)
            stack->addWidget(new Divider(Qt::Horizontal, rows));
        auto *row = new InteractiveControl(rows);
        row->setObjectName(QStringLiteral("workbench-session-row"));
        row->setAccessibleName(summary.title);
        row->setAccessibleDescription(QStringLiteral("Opens this session’s analysis"));
        row->setCursor(Qt::PointingHandCursor);
        // Copied, because the lambda runs on a later click, when the list that `summary` refers to
        // may be gone.
        const QUuid id = summary.id;
        row->setAction([this, id] { m_health.open(id); });
        // The chips and the peak stand at the end of the title's line, or under it where the row is
        // too narrow for both.
        auto *line = new WrappingRowLayout(Theme::Space::m, Theme::Space::s, row);
        line->setContentsMargins(Theme::Space::l, Theme::Space::m, Theme::Space::l, Theme::Space::m);
        // Item 0 is the block with title and details; items from 1 on, the chips and the peak,
        // form the trailing group.
        line->setTrailingFrom(1);
        auto *texts = new QWidget(row);
        auto *lines = new QVBoxLayout(texts);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        // A title may be as long as the store keeps: it ends in an ellipsis before it pushes the page wider.
        auto *title = new ElidedLabel(summary.title, Theme::Font::rowTitle(), Theme::Color::text, texts);
        title->setObjectName(QStringLiteral("workbench-session-row-title"));
        lines->addWidget(title);
        lines->addWidget(new ThemedLabel(rowDetail(summary), Theme::Font::supporting(), Theme::Color::secondaryText,
                                         ThemedLabel::Wrap::Off, texts));
        line->addWidget(texts);
        for (const auto &[text, tone] : chips(summary))
            line->addWidget(new StatusChip(text, tone, row));
        if (summary.peakCPU)
            line->addWidget(new ThemedLabel(QStringLiteral("Peak CPU ") + SessionAnalyzer::percent(*summary.peakCPU),
                                            Instrument::reading(), Theme::Color::secondaryText, ThemedLabel::Wrap::Off,
                                            row));
        stack->addWidget(row);
    }
    column->addWidget(groupedSurface(rows));
    auto *footer = new QHBoxLayout;
    footer->addStretch(1);
    footer->addWidget(new QuietButton(
        QStringLiteral("Delete All Sessions…"), QStringLiteral("workbench-delete-all"),
        [this] {
            // Blocks until answered when the prompt is a modal one, and deletes only on true. The
            // rows are not touched here: they go when a redraw sees the model's changed sessions.
            if (m_prompts.confirm(window(), QStringLiteral("Delete all recorded sessions?"),
                                  QStringLiteral("This removes every Performance Workbench recording from this Mac. "
                                                 "It can’t be undone."),
                                  QStringLiteral("Delete All"), QStringLiteral("Cancel")))
                m_health.deleteAll();
        },
        list));
    column->addLayout(footer);
    return list;
}

} // namespace corbelan

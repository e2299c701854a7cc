#include "views/health/workbench/WorkbenchView.h"

#include "design/Callout.h"
#include "design/Divider.h"
#include "design/InteractiveControl.h"
#include "design/NativeButton.h"
#include "design/QuietButton.h"
#include "design/SectionHeading.h"
#include "design/StatusChip.h"
#include "design/SurfacePanel.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"
#include "health/PerformanceRecorder.h"
#include "health/SessionAnalyzerWording.h"
#include "health/VitalsFormat.h"
#include "models/HealthModel.h"
#include "views/health/instruments/Instrument.h"
#include "views/health/instruments/Sparkline.h"
#include "views/health/workbench/SessionDetail.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corbelan {

namespace {

constexpr int kColumnWidth = 1040;

ThemedLabel *supportingText(const QString &text, QWidget *parent)
{
    return new ThemedLabel(text, Theme::Font::supporting(), Theme::Color::secondaryText, ThemedLabel::Wrap::On, parent);
}

// The filled circle before "Recording".
class RecordingDot final : public QWidget
{
public:
    explicit RecordingDot(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(10, 10);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::Color::tone(Tone::Critical).resolved(palette().window().color().lightness() < 128));
        painter.drawEllipse(rect());
    }
};

} // namespace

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

QList<double> WorkbenchView::recentCPU(const PerformanceSession &session)
{
    QList<double> values;
    for (qsizetype i = std::max<qsizetype>(0, session.points.size() - kHistoryPoints); i < session.points.size(); ++i)
        if (session.points[i].cpu)
            values << *session.points[i].cpu;
    return values;
}

WorkbenchView::WorkbenchView(AppModel &, HealthModel &health, QWidget *parent, WorkbenchPrompts prompts)
    : QWidget(parent)
    , m_health(health)
    , m_prompts(std::move(prompts))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("health-workbench"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto *canvas = new QWidget;
    canvas->setAutoFillBackground(false);
    auto *centred = new QHBoxLayout(canvas);
    centred->setContentsMargins(Theme::Space::xl, Theme::Space::l, Theme::Space::xl, Theme::Space::xxl);
    auto *columnHolder = new QWidget(canvas);
    columnHolder->setMaximumWidth(kColumnWidth);
    m_column = new QVBoxLayout(columnHolder);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(Theme::Space::l);
    centred->addWidget(columnHolder, 1, Qt::AlignHCenter | Qt::AlignTop);
    scroll->setWidget(canvas);

    auto *header = new QVBoxLayout;
    header->setSpacing(3);
    auto *title = new ThemedLabel(QStringLiteral("Performance Workbench"), Theme::Font::paneTitle(), Theme::Color::text,
                                  ThemedLabel::Wrap::Off, columnHolder);
    title->setAccessibleDescription(QStringLiteral("heading"));
    header->addWidget(title);
    header->addWidget(supportingText(
        QStringLiteral("Record your Mac while a problem happens, then see what changed and which apps were busy."),
        columnHolder));
    m_column->addLayout(header);
    m_column->addStretch(1);

    const auto redraw = [this] { rebuild(); };
    connect(&health, &HealthModel::messageChanged, this, redraw);
    connect(&health, &HealthModel::selectedChanged, this, redraw);
    connect(&health, &HealthModel::analysisChanged, this, redraw);
    connect(&health, &HealthModel::recordingChanged, this, redraw);
    connect(&health, &HealthModel::recordingElapsedChanged, this, redraw);
    connect(&health, &HealthModel::sessionsChanged, this, redraw);
    connect(&health, &HealthModel::comparisonChanged, this, redraw);
    rebuild();
}

void WorkbenchView::setHighlighted(const std::optional<QString> &highlighted)
{
    m_highlighted = highlighted;
    rebuild();
}

void WorkbenchView::rebuild()
{
    // The old content may be running the click that led here: it goes once the event is done.
    if (m_body) {
        m_body->hide();
        m_column->removeWidget(m_body);
        m_body->deleteLater();
    }
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Theme::Space::l);
    if (m_health.message() && !m_health.selected())
        column->addWidget(new Callout(Tone::Info, GlyphMark::Info, *m_health.message(), std::nullopt,
                                      QStringLiteral("workbench-message"), nullptr, body));
    if (m_health.selected() && m_health.analysis() && !m_health.isRecording()) {
        column->addWidget(new SessionDetail(
            m_health, *m_health.selected(), *m_health.analysis(), m_highlighted,
            [this](const std::optional<QString> &id) { setHighlighted(id); }, m_prompts, body));
    } else {
        column->addWidget(recordingCard());
        column->addWidget(sessionList());
    }
    m_column->insertWidget(1, body);
    m_body = body;
}

QWidget *WorkbenchView::recordingCard()
{
    const PerformanceRecorder *recorder = m_health.recorder();
    auto *content = new QWidget;
    if (!recorder) {
        auto *row = new QHBoxLayout(content);
        row->setContentsMargins(Theme::Space::l, Theme::Space::l, Theme::Space::l, Theme::Space::l);
        row->setSpacing(Theme::Space::l);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(new ThemedLabel(QStringLiteral("Record a performance session"), Theme::Font::section(),
                                         Theme::Color::text, ThemedLabel::Wrap::On, content));
        // The recorder keeps a point per sampler tick of at least two seconds, so the spacing
        // is not promised to the second.
        texts->addWidget(supportingText(
            QStringLiteral("Start recording, then do whatever makes your Mac slow, hot or loud. Tessary saves CPU, "
                           "memory, temperatures, fans, speed limits and the busiest apps every few seconds."),
            content));
        row->addLayout(texts, 1);
        row->addSpacing(Theme::Space::s);
        row->addWidget(new NativeButton(
                           QStringLiteral("Start Recording"), NativeButton::Role::Primary,
                           QStringLiteral("workbench-start"), [this] { m_health.startRecording(); }, content),
                       0, Qt::AlignVCenter);
        return groupedSurface(content);
    }

    const PerformanceSession &session = recorder->session();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(Theme::Space::l, Theme::Space::l, Theme::Space::l, Theme::Space::l);
    column->setSpacing(Theme::Space::m);
    auto *status = new QHBoxLayout;
    status->setSpacing(Theme::Space::m);
    status->addWidget(new RecordingDot(content), 0, Qt::AlignVCenter);
    status->addWidget(new ThemedLabel(QStringLiteral("Recording"), Theme::Font::section(), Theme::Color::text,
                                      ThemedLabel::Wrap::Off, content));
    auto *elapsed = new ThemedLabel(VitalsFormat::elapsed(m_health.recordingElapsed()), Instrument::valueSmall(),
                                    Theme::Color::text, ThemedLabel::Wrap::Off, content);
    elapsed->setObjectName(QStringLiteral("workbench-elapsed"));
    status->addWidget(elapsed);
    status->addStretch(1);
    qint64 marks = 0;
    for (const SessionEvent &event : session.events)
        marks += event.kind == SessionEvent::Kind::Marker ? 1 : 0;
    auto *markCount = supportingText(QString::number(marks) + QStringLiteral(" marked"), content);
    markCount->setObjectName(QStringLiteral("workbench-mark-count"));
    status->addWidget(markCount);
    column->addLayout(status);

    auto *history = new Sparkline({recentCPU(session), 1.0, 0, Tone::Info, int(kHistoryPoints)}, content);
    history->setObjectName(QStringLiteral("workbench-history"));
    history->setFixedHeight(44);
    column->addWidget(history);
    column->addWidget(supportingText(
        QStringLiteral("Now reproduce the problem. Press Mark Slowdown the moment you notice it — Tessary looks "
                       "closely at the 30 seconds before each mark. Recording continues if you switch apps and stops "
                       "automatically after two hours."),
        content));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Theme::Space::s);
    buttons->addWidget(new NativeButton(
        QStringLiteral("Mark Slowdown"), NativeButton::Role::Primary, QStringLiteral("workbench-mark"),
        [this] { m_health.markSlowdown(); }, content));
    buttons->addWidget(new NativeButton(
        QStringLiteral("Stop & Analyze"), NativeButton::Role::Secondary, QStringLiteral("workbench-stop"),
        [this] { m_health.stopRecording(PerformanceSession::EndReason::Stopped); }, content));
    buttons->addStretch(1);
    column->addLayout(buttons);
    SurfacePanel *card = tonePanel(content, Tone::Critical);
    card->setObjectName(QStringLiteral("workbench-recording"));
    return card;
}

QWidget *WorkbenchView::sessionList()
{
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Theme::Space::s);
    const QList<PerformanceSessionSummary> &sessions = m_health.sessions();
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
        return list;
    }

    auto *rows = new QWidget;
    auto *stack = new QVBoxLayout(rows);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    for (qsizetype i = 0; i < sessions.size(); ++i) {
        const PerformanceSessionSummary &summary = sessions[i];
        if (i > 0)
            stack->addWidget(new Divider(Qt::Horizontal, rows));
        auto *row = new InteractiveControl(rows);
        row->setObjectName(QStringLiteral("workbench-session-row"));
        row->setAccessibleName(summary.title);
        row->setAccessibleDescription(QStringLiteral("Opens this session’s analysis"));
        row->setCursor(Qt::PointingHandCursor);
        const QUuid id = summary.id;
        row->setAction([this, id] { m_health.open(id); });
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(Theme::Space::l, Theme::Space::m, Theme::Space::l, Theme::Space::m);
        line->setSpacing(Theme::Space::m);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(
            new ThemedLabel(summary.title, Theme::Font::rowTitle(), Theme::Color::text, ThemedLabel::Wrap::Off, row));
        texts->addWidget(new ThemedLabel(rowDetail(summary), Theme::Font::supporting(), Theme::Color::secondaryText,
                                         ThemedLabel::Wrap::Off, row));
        line->addLayout(texts, 1);
        line->addSpacing(Theme::Space::s);
        for (const auto &[text, tone] : chips(summary))
            line->addWidget(new StatusChip(text, tone, row), 0, Qt::AlignVCenter);
        if (summary.peakCPU)
            line->addWidget(new ThemedLabel(QStringLiteral("Peak CPU ") + SessionAnalyzer::percent(*summary.peakCPU),
                                            Instrument::reading(), Theme::Color::secondaryText, ThemedLabel::Wrap::Off,
                                            row),
                            0, Qt::AlignVCenter);
        stack->addWidget(row);
    }
    column->addWidget(groupedSurface(rows));
    auto *footer = new QHBoxLayout;
    footer->addStretch(1);
    footer->addWidget(new QuietButton(
        QStringLiteral("Delete All Sessions…"), QStringLiteral("workbench-delete-all"),
        [this] {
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

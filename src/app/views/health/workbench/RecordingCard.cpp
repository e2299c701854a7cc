/*
 * Shows a recording in progress: the elapsed time, the number of marks and a CPU history, with
 * buttons to mark a slowdown and to stop. The constructor builds the fixed parts and passes the
 * two callbacks on to the buttons. Everything that changes goes through setRecording(), which the
 * constructor also calls once with a default status so that the labels start out filled. The card
 * holds no copy of the status, so each call has to bring a complete one.
 */
#include "views/health/workbench/RecordingCard.h"

#include "design/NativeButton.h"
#include "design/SurfacePanel.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"
#include "health/SessionFindings.h"
#include "health/VitalsFormat.h"
#include "views/health/instruments/Instrument.h"
#include "views/health/instruments/Sparkline.h"
#include "views/health/workbench/WorkbenchView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace corbelan {

namespace {

constexpr int kHistoryHeight = 44;
constexpr int kDotSize = 10;

// The filled circle before "Recording".
class RecordingDot final : public QWidget
{
public:
    explicit RecordingDot(QWidget *parent)
        : QWidget(parent)
    {
        // The square size makes the ellipse in paintEvent() a circle.
        setFixedSize(kDotSize, kDotSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Judges light or dark from the lightness of its own window colour, on a scale of 0 to
        // 255, so the dot follows the palette it is drawn with. Resolving here, at each paint,
        // means no colour has to be kept up to date.
        painter.setBrush(Theme::Color::tone(Tone::Critical).resolved(palette().window().color().lightness() < 128));
        painter.drawEllipse(rect());
    }
};

// Used for the first, empty history as well as for every update, so the scale, the tone and the
// number of points stay the same while only the samples change.
Sparkline::Content historyContent(const HealthRecordingStatus &recording)
{
    return {WorkbenchView::recentCPU(recording.cpu), 1.0, 0, Tone::Info, int(WorkbenchView::kHistoryPoints)};
}

} // namespace

RecordingCard::RecordingCard(std::function<void()> mark, std::function<void()> stop, QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(Theme::Space::l, Theme::Space::l, Theme::Space::l, Theme::Space::l);
    column->setSpacing(Theme::Space::m);
    auto *status = new QHBoxLayout;
    status->setSpacing(Theme::Space::m);
    status->addWidget(new RecordingDot(content), 0, Qt::AlignVCenter);
    status->addWidget(new ThemedLabel(QStringLiteral("Recording"), Theme::Font::section(), Theme::Color::text,
                                      ThemedLabel::Wrap::Off, content));
    m_elapsed = new ThemedLabel(VitalsFormat::elapsed(0), Instrument::valueSmall(), Theme::Color::text,
                                ThemedLabel::Wrap::Off, content);
    m_elapsed->setObjectName(QStringLiteral("workbench-elapsed"));
    status->addWidget(m_elapsed);
    // Takes up the spare width between the elapsed time and the mark count, which moves the count
    // to the trailing edge.
    status->addStretch(1);
    m_markCount = new ThemedLabel(QString(), Theme::Font::supporting(), Theme::Color::secondaryText,
                                  ThemedLabel::Wrap::On, content);
    m_markCount->setObjectName(QStringLiteral("workbench-mark-count"));
    status->addWidget(m_markCount);
    column->addLayout(status);

    m_history = new Sparkline(historyContent({}), content);
    m_history->setObjectName(QStringLiteral("workbench-history"));
    m_history->setFixedHeight(kHistoryHeight);
    column->addWidget(m_history);
    // The stretch a mark's finding measures, worded as the finding itself words it.
    const QString measured =
        SessionAnalyzer::markWindow(static_cast<qint64>(SessionAnalyzer::markerRadius),
                                    static_cast<qint64>(SessionAnalyzer::markAfter), QStringLiteral("each mark"));
    // The measured stretch is filled in from the analyzer's own constants and follows them when
    // they change. The two-hour limit is plain text here and has to be edited by hand if the limit
    // changes.
    auto *instruction = new ThemedLabel(
        QStringLiteral("Now reproduce the problem. Press Mark Slowdown the moment you notice it — Tessary looks "
                       "closely at %1. Recording continues if you switch apps and stops automatically after two "
                       "hours.")
            .arg(measured),
        Theme::Font::supporting(), Theme::Color::secondaryText, ThemedLabel::Wrap::On, content);
    instruction->setObjectName(QStringLiteral("workbench-instruction"));
    column->addWidget(instruction);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Theme::Space::s);
    // The callback is moved into the button and the card keeps no copy, so it cannot be run or
    // replaced through the card afterwards. The stop button below works the same way.
    m_mark = new NativeButton(QStringLiteral("Mark Slowdown"), NativeButton::Role::Primary,
                              QStringLiteral("workbench-mark"), std::move(mark), content);
    buttons->addWidget(m_mark);
    m_stop = new NativeButton(QStringLiteral("Stop & Analyze"), NativeButton::Role::Secondary,
                              QStringLiteral("workbench-stop"), std::move(stop), content);
    buttons->addWidget(m_stop);
    buttons->addStretch(1);
    column->addLayout(buttons);
    SurfacePanel *card = tonePanel(content, Tone::Critical, this);
    card->setObjectName(QStringLiteral("workbench-recording"));
    outer->addWidget(card);
    // Must come after the labels and the sparkline exist, since setRecording() writes to all
    // three. It also gives the mark count, created empty, its first text.
    setRecording(HealthRecordingStatus{});
}

// Updates the existing widgets in place, so the buttons are not rebuilt while the user may be
// pressing one. The count is written as a number and a fixed word, so 1 reads "1 marked" and 3
// reads "3 marked" with no plural to handle.
void RecordingCard::setRecording(const HealthRecordingStatus &recording)
{
    m_elapsed->setText(VitalsFormat::elapsed(recording.elapsed));
    m_markCount->setText(QString::number(recording.markers) + QStringLiteral(" marked"));
    m_history->setContent(historyContent(recording));
}

} // namespace corbelan

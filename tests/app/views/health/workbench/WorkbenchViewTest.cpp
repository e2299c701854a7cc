/*
 * Drives the Workbench page through the life of a recording and checks what reaches the screen:
 * the empty list, the running recording, the open session and its comparison. Some tests build the
 * page directly over the model harness; others take it from the Health screen, which brings in the
 * binding that redraws it. Readings arrive either as updates delivered at a chosen second or as
 * samples taken from the harness's source. Model changes are looked for after a turn of the event
 * loop. Further tests cover wording, accessibility and layout at many widths.
 */
#include "views/health/workbench/WorkbenchView.h"
#include "app/LayoutChecks.h"
#include "app/views/health/HealthModelHarness.h"
#include "design/InteractiveControl.h"
#include "design/NativeButton.h"
#include "design/QuietButton.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"
#include "health/PerformanceRecorder.h"
#include "health/VitalsFormat.h"
#include "health/VitalsUpdate.h"
#include "models/AppModel.h"
#include "models/HealthModel.h"
#include "views/health/workbench/FindingCard.h"
#include "views/health/workbench/SessionDetail.h"
#include "views/health/workbench/SessionTimeline.h"

#include "core/WaitDeadline.h"
#include "views/common/ScreenBinding.h"
#include "views/health/HealthView.h"
#include "views/health/instruments/FittedLabel.h"
#include "views/health/instruments/Legend.h"
#include "views/health/instruments/SegmentedMeter.h"
#include "views/health/instruments/Sparkline.h"
#include "views/health/instruments/WhyDisclosure.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

using Change = SessionComparison::Row::Change;
using Kind = SessionFinding::Kind;

// Only the CPU is set, so a session made from these updates alone holds no memory, thermal, fan or
// process readings.
VitalsUpdate busy(double cpu)
{
    VitalsUpdate update;
    update.sample.cpu = cpu;
    return update;
}

// A recorded minute from the harness's sampler, stopped and analysed by the model.
void recordMinute(HealthModelHarness &harness, double offset = 0)
{
    // The CPU is at 30% up to the 30th second and at 90% from the 32nd, and the mark is set after
    // the last sample, at the end of the busy half. Marking has to come before stopping, while
    // there is still a recording to mark. Stopping leaves the new session open, which several
    // tests rely on.
    HealthModel &health = *harness.health;
    health.startRecording();
    for (int t = 0; t <= 60; t += 2)
        harness.deliver(offset + t, busy(t > 30 ? 0.9 : 0.3));
    health.markSlowdown();
    health.stopRecording(PerformanceSession::EndReason::Stopped);
}

// Gives null both when no descendant has the name and when the one that has it is of another
// class, so tests use it to check for absence as well as presence.
template <typename T> T *named(QWidget *root, const QString &name)
{
    return root->findChild<T *>(name);
}

// Answers the page's questions at once instead of showing a dialog, and keeps what was asked. The
// callbacks capture `this`, so the object must stay where it is and outlive every view built with
// its prompts.
struct Prompts
{
    WorkbenchPrompts prompts()
    {
        // Only the message and the label of the first button are kept, joined as "message /
        // button"; the returned flag says whether that first button was chosen.
        return {[this](QWidget *, const QString &message, const QString &, const QString &first, const QString &) {
                    asked << message + QStringLiteral(" / ") + first;
                    return answer;
                },
                [this](QWidget *, const QString &current) -> std::optional<QString> {
                    asked << current;
                    return renamed;
                }};
    }
    QStringList asked;
    // False is the answer of someone who backs out, so a test has to opt in to anything
    // destructive.
    bool answer = false;
    // Left empty, it stands for a rename that was cancelled; a value is the new title.
    std::optional<QString> renamed;
};

class WorkbenchViewTest : public ::testing::Test
{
protected:
    // The views are locals of the test bodies and so are destroyed before these members, whose
    // model and prompts they use.
    HealthModelHarness harness;
    Prompts prompts;
};

// Follows one recording through the page from the empty list to the list with one row. Start goes
// through the model, while stopping, highlighting and going back go through the page's own
// buttons, so both directions of the wiring are covered.
TEST_F(WorkbenchViewTest, RecordStopAndOpenMovesThroughTheThreeFaces)
{
    HealthModel &health = *harness.health;
    WorkbenchView view(*harness.app.model, health, nullptr, prompts.prompts());
    EXPECT_TRUE(named<QWidget>(view.body(), QStringLiteral("workbench-empty")));
    EXPECT_FALSE(named<QWidget>(view.body(), QStringLiteral("workbench-delete-all")));
    EXPECT_TRUE(named<NativeButton>(view.body(), QStringLiteral("workbench-start")));

    health.startRecording();
    harness.deliver(0, busy(0.5));
    turnEventLoop();
    ASSERT_TRUE(named<QWidget>(view.body(), QStringLiteral("workbench-recording")));
    EXPECT_EQ(named<ThemedLabel>(view.body(), QStringLiteral("workbench-mark-count"))->text(), "0 marked");
    health.markSlowdown();
    // With the sample at 0 s this makes a full minute. The recording needs some length, because
    // one that is too short is dropped on stopping and no session would open.
    for (int t = 2; t <= 60; t += 2)
        harness.deliver(t, busy(0.6));
    turnEventLoop();
    EXPECT_EQ(named<ThemedLabel>(view.body(), QStringLiteral("workbench-mark-count"))->text(), "1 marked");
    EXPECT_EQ(named<ThemedLabel>(view.body(), QStringLiteral("workbench-elapsed"))->text(),
              VitalsFormat::elapsed(health.recordingStatus().elapsed));
    // Without this check the comparison above could pass with both sides showing a clock that
    // never moved.
    EXPECT_GT(health.recordingStatus().elapsed, 0);

    named<NativeButton>(view.body(), QStringLiteral("workbench-stop"))->activate();
    turnEventLoop();
    ASSERT_TRUE(health.sessionsStatus().selected);
    ASSERT_TRUE(named<SessionDetail>(view.body(), QStringLiteral("workbench-session")));
    // Where the session is kept, as a path on this system, not a Mac's Application Support.
    const QString kept = QStringLiteral("Saved in ") + health.sessionsFolder()
                         + QStringLiteral(", readable only by your account. Process names are recorded; file paths, "
                                          "command arguments and window titles are not.");
    const QList<QLabel *> labels = view.body()->findChildren<QLabel *>();
    EXPECT_TRUE(
        std::any_of(labels.cbegin(), labels.cend(), [&kept](const QLabel *label) { return label->text() == kept; }));
    auto *timeline = named<SessionTimeline>(view.body(), QStringLiteral("workbench-timeline"));
    ASSERT_TRUE(timeline);

    // A finding card toggles the page's highlight; another card moves it.
    const QList<SessionFinding> &findings = health.sessionsStatus().analysis->findings;
    ASSERT_FALSE(findings.isEmpty());
    // The head is looked up afresh for each press rather than kept, so the test holds no pointer
    // to a card that a redraw might replace.
    auto firstHead = [&view] { return view.body()->findChildren<FindingCard *>().first()->head(); };
    firstHead()->activate();
    // The cards stand in the order of the findings, which is why the first card is expected to
    // highlight the first finding's id.
    EXPECT_EQ(view.highlighted(), findings.first().id());
    EXPECT_EQ(named<SessionTimeline>(view.body(), QStringLiteral("workbench-timeline"))->highlighted(),
              findings.first().id());
    // A second press on the same card clears the highlight instead of setting it again.
    firstHead()->activate();
    EXPECT_FALSE(view.highlighted());

    // Back to the list: one row, no divider, the delete-all button.
    named<NativeButton>(view.body(), QStringLiteral("workbench-back"))->activate();
    turnEventLoop();
    EXPECT_EQ(view.body()->findChildren<InteractiveControl *>(QStringLiteral("workbench-session-row")).size(), 1);
    EXPECT_TRUE(named<QuietButton>(view.body(), QStringLiteral("workbench-delete-all")));
}

// What the timeline's legend says beside "Your marks".
QStringList legendWords(const WorkbenchView &view)
{
    const auto *timeline = view.body()->findChild<SessionTimeline *>(QStringLiteral("workbench-timeline"));
    // A readable entry takes the place of the words, so a missing timeline shows up as a failed
    // comparison rather than a crash.
    if (!timeline)
        return {QStringLiteral("<no timeline>")};
    QStringList words;
    for (const Legend *legend : timeline->findChildren<Legend *>())
        words << legend->title();
    // The invitation is a plain label, not a legend entry, and is recognised by its opening words.
    // It is appended after the legend titles, so the order of the expected lists does not depend
    // on where it stands in the widget tree.
    for (const ThemedLabel *label : timeline->findChildren<ThemedLabel *>())
        if (label->text().startsWith(QLatin1String("Click a finding")))
            words << label->text();
    return words;
}

// A finding highlighted on one session is that session's: another session opens with nothing
// highlighted and its legend invites a click, and going back to the first brings the highlight
// back with it.
TEST_F(WorkbenchViewTest, AHighlightStaysWithTheSessionItWasChosenOn)
{
    HealthModel &health = *harness.health;
    for (const double offset : {0.0, 900.0}) {
        // The harness's clock moves along with the delivery offset, so the second session also
        // starts a quarter of an hour after the first.
        harness.now = harness.start.addSecs(qint64(offset));
        recordMinute(harness, offset);
    }
    WorkbenchView view(*harness.app.model, health, nullptr, prompts.prompts());
    turnEventLoop();
    const QUuid newest = health.sessionsStatus().selected->id;
    // Taken as a copy, since opening the older session below replaces the analysis the model
    // publishes. The older session is opened only to read its findings, and the newest is reopened
    // before the page is used.
    const QList<SessionFinding> newestFindings = health.sessionsStatus().analysis->findings;
    const auto other = std::find_if(health.sessionsStatus().sessions.cbegin(), health.sessionsStatus().sessions.cend(),
                                    [newest](const PerformanceSessionSummary &s) { return s.id != newest; });
    ASSERT_NE(other, health.sessionsStatus().sessions.cend());
    const QUuid older = other->id;
    health.open(older);
    const QList<SessionFinding> olderFindings = health.sessionsStatus().analysis->findings;
    health.open(newest);
    turnEventLoop();

    // The mark's finding: both minutes were marked at the same moment of their recording, so the
    // older session has a finding of the same id, which must not light up there.
    const auto marker = std::find_if(newestFindings.cbegin(), newestFindings.cend(),
                                     [](const SessionFinding &f) { return f.kind == Kind::Marker; });
    ASSERT_NE(marker, newestFindings.cend());
    const QString chosen = marker->id();
    ASSERT_TRUE(std::any_of(olderFindings.cbegin(), olderFindings.cend(),
                            [&chosen](const SessionFinding &f) { return f.id() == chosen; }));
    // The position of the finding in the analysis is also the position of its card, so the
    // iterator's distance from the start picks the card to press.
    view.body()->findChildren<FindingCard *>().at(marker - newestFindings.cbegin())->head()->activate();
    turnEventLoop();
    ASSERT_EQ(view.highlighted(), chosen);
    EXPECT_EQ(legendWords(view), (QStringList{"Your marks", "Selected finding"}));

    health.open(older);
    turnEventLoop();
    EXPECT_FALSE(view.highlighted());
    // The timeline keeps a highlight of its own, so it is checked apart from the page; the cards'
    // selected state is the third place where it could linger.
    EXPECT_FALSE(named<SessionTimeline>(view.body(), QStringLiteral("workbench-timeline"))->highlighted());
    for (const FindingCard *card : view.body()->findChildren<FindingCard *>())
        EXPECT_FALSE(card->isSelected());
    EXPECT_EQ(legendWords(view), (QStringList{"Your marks", "Click a finding below to highlight its time."}));

    health.open(newest);
    turnEventLoop();
    EXPECT_EQ(view.highlighted(), chosen);
    EXPECT_EQ(legendWords(view), (QStringList{"Your marks", "Selected finding"}));
}

TEST_F(WorkbenchViewTest, ARecordingWinsOverAnOpenSessionAndMessagesShowOnEitherFace)
{
    HealthModel &health = *harness.health;
    // The session is recorded before the page is built, so the page must open on it straight away,
    // without a turn of the event loop.
    recordMinute(harness);
    WorkbenchView view(*harness.app.model, health, nullptr, prompts.prompts());
    ASSERT_TRUE(named<SessionDetail>(view.body(), QStringLiteral("workbench-session")));
    // No sample is delivered between this start and the stop below, which is what makes the
    // recording too short to keep.
    health.startRecording();
    turnEventLoop();
    EXPECT_FALSE(named<SessionDetail>(view.body(), QStringLiteral("workbench-session")));
    EXPECT_TRUE(named<QWidget>(view.body(), QStringLiteral("workbench-recording")));
    // Too short to keep: the page goes back to the session open before, and says why nothing new
    // opened there too.
    health.stopRecording(PerformanceSession::EndReason::Stopped);
    turnEventLoop();
    ASSERT_TRUE(health.sessionsStatus().message);
    EXPECT_TRUE(named<SessionDetail>(view.body(), QStringLiteral("workbench-session")));
    // The message is searched from the view itself and not from its body, the part that holds the
    // changing faces. That is why one lookup serves both the open session and the list.
    EXPECT_TRUE(named<QWidget>(&view, QStringLiteral("workbench-message")));
    health.closeSession();
    turnEventLoop();
    EXPECT_TRUE(named<QWidget>(&view, QStringLiteral("workbench-message")));
}

// Presses Delete All twice, first declining and then agreeing. After the refusal the session must
// still be there and no message may appear, as backing out is not a failure.
TEST_F(WorkbenchViewTest, OnlyTheFirstButtonOfAnAlertActs)
{
    HealthModel &health = *harness.health;
    recordMinute(harness);
    health.closeSession();
    WorkbenchView view(*harness.app.model, health, nullptr, prompts.prompts());
    auto *deleteAll = named<QuietButton>(view.body(), QStringLiteral("workbench-delete-all"));
    ASSERT_TRUE(deleteAll);
    deleteAll->activate();
    EXPECT_EQ(prompts.asked, QStringList{"Delete all recorded sessions? / Delete All"});
    EXPECT_EQ(health.sessionsStatus().sessions.size(), 1);
    EXPECT_FALSE(health.sessionsStatus().message);

    prompts.answer = true;
    // The button is found again before the second press, so the test does not depend on the first
    // one surviving the prompt.
    named<QuietButton>(view.body(), QStringLiteral("workbench-delete-all"))->activate();
    turnEventLoop();
    EXPECT_TRUE(health.sessionsStatus().sessions.isEmpty());
}

// Covers both answers to the rename prompt and then a comparison chosen in the picker. The prompt
// is offered the current title, and an empty answer leaves that title alone.
TEST_F(WorkbenchViewTest, RenameAndCompareGoThroughTheModel)
{
    HealthModel &health = *harness.health;
    recordMinute(harness);
    recordMinute(harness, 600);
    WorkbenchView view(*harness.app.model, health, nullptr, prompts.prompts());
    ASSERT_TRUE(health.sessionsStatus().selected);
    const QString oldTitle = health.sessionsStatus().selected->title;
    named<NativeButton>(view.body(), QStringLiteral("workbench-rename"))->activate();
    EXPECT_EQ(prompts.asked, QStringList{oldTitle});
    EXPECT_EQ(health.sessionsStatus().selected->title, oldTitle);
    prompts.renamed = QStringLiteral("After cleaning");
    named<NativeButton>(view.body(), QStringLiteral("workbench-rename"))->activate();
    turnEventLoop();
    EXPECT_EQ(health.sessionsStatus().selected->title, "After cleaning");

    auto *picker = named<QComboBox>(view.body(), QStringLiteral("workbench-compare-picker"));
    ASSERT_TRUE(picker);
    // Entry 0 is the invitation to choose and entry 1 is the only other session, so the open
    // session itself is not on offer.
    ASSERT_EQ(picker->count(), 2);
    EXPECT_EQ(picker->itemText(0), "Choose a recording…");
    // Qt sends this signal when a user picks an entry, not when code changes the index, so the
    // test emits it itself.
    emit picker->activated(1);
    turnEventLoop();
    ASSERT_TRUE(health.sessionsStatus().comparison);
    EXPECT_EQ(named<ThemedLabel>(view.body(), QStringLiteral("workbench-compare-later"))->text(), "LATER (THIS)");
}

// --- Through the program's binding -------------------------------------------------------------

WorkbenchView *workbenchOf(HealthModelHarness &harness, const HealthView &view)
{
    // The cast yields null when the Health screen shows some other page, so callers assert on the
    // result before using it.
    harness.health->setTab(HealthTab::Workbench);
    turnEventLoop();
    return qobject_cast<WorkbenchView *>(view.page());
}

// Sets the CPU value the harness's source reports and then takes samples one by one. Unlike
// `deliver`, this goes through the sampler, which decides the times of the readings. The value
// stays set for later samples.
void samples(HealthModelHarness &harness, int count, double cpu)
{
    harness.source->fast.cpu = cpu;
    for (int sample = 0; sample < count; ++sample)
        harness.sample();
}

// Presses a control by name and lets the page redraw. The assertion is fatal only to this helper:
// when the control is missing the failure is recorded, but the calling test goes on with its next
// line.
void press(const QWidget &root, const QString &name)
{
    auto *control = root.findChild<InteractiveControl *>(name);
    ASSERT_NE(control, nullptr) << name.toStdString();
    control->activate();
    turnEventLoop();
}

// Each published value the Workbench draws, changed through the model's own path, shows after a
// turn of the event loop; the expected text is the model's value put in words.
struct WorkbenchWiring
{
    // `change` acts on the model alone, `shown` reads the widgets alone, and `expected` words the
    // model's state. Keeping the three apart means that a value can only match if it travelled
    // from the model to the page.
    const char *name;
    std::function<void(HealthModelHarness &)> change;
    std::function<QString(const WorkbenchView &)> shown;
    std::function<QString(const HealthModel &)> expected;
};

QString text(const QWidget &root, const QString &name)
{
    // The fallback text differs from every expected value in the table, so a label that was not
    // built fails with a clear message.
    const auto *label = root.findChild<ThemedLabel *>(name);
    return label ? label->text() : QStringLiteral("(none)");
}

const WorkbenchWiring kWorkbenchWiring[] = {
    {"the recording as its card", [](HealthModelHarness &h) { h.health->startRecording(); },
     [](const WorkbenchView &w) {
         return w.findChild<QWidget *>(QStringLiteral("workbench-recording")) ? QStringLiteral("card")
                                                                              : QStringLiteral("none");
     },
     [](const HealthModel &) { return QStringLiteral("card"); }},
    {"the elapsed time",
     [](HealthModelHarness &h) {
         h.health->startRecording();
         samples(h, 6, 0.5);
     },
     [](const WorkbenchView &w) { return text(w, QStringLiteral("workbench-elapsed")); },
     [](const HealthModel &m) {
         // If the clock had not moved, both sides could agree on a zero time. The other wording
         // makes that case fail.
         return m.recordingStatus().elapsed > 0 ? VitalsFormat::elapsed(m.recordingStatus().elapsed)
                                                : QStringLiteral("no time passed");
     }},
    {"the marks",
     [](HealthModelHarness &h) {
         h.health->startRecording();
         samples(h, 2, 0.5);
         // The mark follows two samples, so it is set in a recording that already has readings.
         h.health->markSlowdown();
     },
     [](const WorkbenchView &w) { return text(w, QStringLiteral("workbench-mark-count")); },
     [](const HealthModel &) { return QStringLiteral("1 marked"); }},
    {"the CPU line",
     [](HealthModelHarness &h) {
         h.health->startRecording();
         samples(h, 4, 0.5);
     },
     [](const WorkbenchView &w) {
         // The last value drawn must be the CPU share the source was given, 0.5. An empty line is
         // told apart from a wrong value.
         const QList<double> values = w.findChild<Sparkline *>(QStringLiteral("workbench-history"))->content().values;
         return values.isEmpty() ? QStringLiteral("empty") : QString::number(values.constLast());
     },
     [](const HealthModel &) { return QStringLiteral("0.5"); }},
    {"the sessions in the list",
     [](HealthModelHarness &h) {
         h.health->startRecording();
         samples(h, 4, 0.5);
         h.health->stopRecording(PerformanceSession::EndReason::Stopped);
         // Stopping opens the new session, and closing it brings back the list in which the row is
         // counted.
         h.health->closeSession();
     },
     [](const WorkbenchView &w) {
         return QString::number(w.findChildren<InteractiveControl *>(QStringLiteral("workbench-session-row")).size());
     },
     [](const HealthModel &) { return QStringLiteral("1"); }},
    {"the open session",
     [](HealthModelHarness &h) {
         h.health->startRecording();
         samples(h, 4, 0.5);
         h.health->stopRecording(PerformanceSession::EndReason::Stopped);
     },
     [](const WorkbenchView &w) { return text(w, QStringLiteral("workbench-session-title")); },
     [](const HealthModel &m) { return m.sessionsStatus().selected->title; }},
    {"the comparison",
     [](HealthModelHarness &h) {
         // A comparison needs a second session. The list runs from newest to oldest, so its last
         // entry is the first recording, and the open one is therefore the later of the two.
         for (int session = 0; session < 2; ++session) {
             h.health->startRecording();
             samples(h, 4, 0.5);
             h.health->stopRecording(PerformanceSession::EndReason::Stopped);
         }
         h.health->compare(h.health->sessionsStatus().sessions.constLast().id);
     },
     [](const WorkbenchView &w) { return text(w, QStringLiteral("workbench-compare-later")); },
     [](const HealthModel &) { return QStringLiteral("LATER (THIS)"); }},
    {"the model's message",
     [](HealthModelHarness &h) {
         // Stopping with no sample in between makes the model refuse the recording and publish its
         // reason.
         h.health->startRecording();
         h.health->stopRecording(PerformanceSession::EndReason::Stopped);
     },
     [](const WorkbenchView &w) { return text(w, QStringLiteral("workbench-message")); },
     [](const HealthModel &) { return QStringLiteral("The recording was too short to keep."); }},
};

TEST(WorkbenchBinding, EveryPublishedValueReachesTheScreen)
{
    for (const WorkbenchWiring &row : kWorkbenchWiring) {
        SCOPED_TRACE(row.name);
        // Each row gets a model and a screen of its own, and the page is already up before the
        // change is made. The value therefore has to arrive through a redraw and cannot have been
        // read when the page was built.
        HealthModelHarness harness;
        const std::unique_ptr<HealthView> view = harness.screen();
        ASSERT_NE(view, nullptr);
        const WorkbenchView *page = workbenchOf(harness, *view);
        ASSERT_NE(page, nullptr);
        row.change(harness);
        turnEventLoop();
        EXPECT_EQ(row.shown(*page), row.expected(*harness.health));
    }
}

// The buttons of a running recording are the same objects from its start to its end, so the one
// the user is about to press stays under the pointer and keeps the focus while readings arrive.
TEST(WorkbenchBinding, TheRecordingControlsLastTheWholeRecording)
{
    HealthModelHarness harness;
    const std::unique_ptr<HealthView> view = harness.screen();
    // Qt gives the keyboard focus to a widget only within the active window, so the focus checks
    // below need this first.
    QApplication::setActiveWindow(view.get());
    WorkbenchView *page = workbenchOf(harness, *view);
    ASSERT_NE(page, nullptr);
    press(*page, QStringLiteral("workbench-start"));
    // A QPointer becomes null when its object is destroyed, so a page that rebuilt its buttons is
    // caught even if a new button were to land at the old address.
    const QPointer<NativeButton> mark = page->findChild<NativeButton *>(QStringLiteral("workbench-mark"));
    const QPointer<NativeButton> stop = page->findChild<NativeButton *>(QStringLiteral("workbench-stop"));
    ASSERT_FALSE(mark.isNull());
    ASSERT_FALSE(stop.isNull());
    mark->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), mark.data());

    const int draws = page->binding()->drawCount();
    samples(harness, 10, 0.6);
    // This guards the checks that follow: had the page not been redrawn, unchanged buttons would
    // prove nothing. Ten samples must bring at least five draws, which leaves room for a sample
    // that does not cause one.
    EXPECT_GE(page->binding()->drawCount(), draws + 5) << "the new points were drawn";
    EXPECT_GT(harness.health->recordingStatus().elapsed, 0);
    EXPECT_EQ(text(*page, QStringLiteral("workbench-elapsed")),
              VitalsFormat::elapsed(harness.health->recordingStatus().elapsed));
    ASSERT_FALSE(mark.isNull());
    ASSERT_FALSE(stop.isNull());
    EXPECT_EQ(page->findChild<NativeButton *>(QStringLiteral("workbench-mark")), mark.data());
    EXPECT_EQ(page->findChild<NativeButton *>(QStringLiteral("workbench-stop")), stop.data());
    EXPECT_EQ(QApplication::focusWidget(), mark.data());
}

// Start and Stop each change two families in one operation; the page draws once for each, and the
// draw after Stop already has the analysis of the session that just stopped, not the one that was
// open while it recorded.
TEST(WorkbenchBinding, StartAndStopDrawOnceWithTheStoppedSessionsAnalysis)
{
    // The first session runs at 30% and the second at 90%, so the average shown at the end tells
    // whose analysis was drawn. Going back to the list after the first puts the Start button on
    // the page again.
    HealthModelHarness harness;
    const std::unique_ptr<HealthView> view = harness.screen();
    WorkbenchView *page = workbenchOf(harness, *view);
    ASSERT_NE(page, nullptr);
    press(*page, QStringLiteral("workbench-start"));
    samples(harness, 10, 0.3);
    press(*page, QStringLiteral("workbench-stop"));
    press(*page, QStringLiteral("workbench-back"));

    // Counting begins once the first session is finished and closed, so the setup's draws are left
    // out.
    int draws = page->binding()->drawCount();
    press(*page, QStringLiteral("workbench-start"));
    EXPECT_EQ(page->binding()->drawCount(), draws + 1) << "Start";
    samples(harness, 10, 0.9);
    // The earlier session, opened from the list while this one records.
    press(*page, QStringLiteral("workbench-session-row"));
    // Confirms that a session is open while the recording runs. Its old analysis is the one that
    // could wrongly be shown after Stop.
    ASSERT_TRUE(harness.health->sessionsStatus().selected);

    draws = page->binding()->drawCount();
    press(*page, QStringLiteral("workbench-stop"));
    // The exact count matters: two draws would mean that the page was shown once with only half of
    // the change applied.
    EXPECT_EQ(page->binding()->drawCount(), draws + 1) << "Stop";
    ASSERT_NE(page->findChild<SessionDetail *>(QStringLiteral("workbench-session")), nullptr);
    const QList<FittedLabel *> figures = page->findChildren<FittedLabel *>(QStringLiteral("workbench-stat-value"));
    ASSERT_FALSE(figures.isEmpty());
    // The first figure is the average CPU. The earlier session would give 30% here.
    EXPECT_EQ(figures.constFirst()->text(), QStringLiteral("90%")) << "the average CPU of the session just stopped";
}

// Runs `open`, which shows a modal dialog and waits for its answer, and answers it with `answer`
// once it is up; false when no dialog came up.
bool answeringDialog(const std::function<void(QDialog &)> &answer, const std::function<void()> &open)
{
    bool answered = false;
    // Bounds the polling, so that a dialog that never comes up does not leave the timer running
    // for as long as `open` takes.
    const QDeadlineTimer deadline(kWaitLimit);
    QTimer poll;
    // A zero interval fires whenever the event loop is idle. A modal dialog runs an event loop of
    // its own inside `open`, and that is where the timer gets its turn.
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog && !deadline.hasExpired())
            return;
        // Stopped before the answer is given, so that events handled while the dialog closes
        // cannot answer a second time.
        poll.stop();
        if (dialog) {
            answered = true;
            answer(*dialog);
        }
    });
    poll.start();
    open();
    // Needed when `open` returns without showing a dialog: the timer would otherwise still be live
    // during the turn of the event loop below.
    poll.stop();
    turnEventLoop();
    return answered;
}

// A session's page as the program builds it keeps what the user opened there. With an
// explanation open in a finding card and the keyboard focus on it, choosing a comparison,
// renaming the session (the new title shows in place), exporting it (the confirmation shows on
// the page) and a delete that fails with a message each redraw the page, and the explanation is
// the same object, still open and focused, through all four.
TEST(WorkbenchBinding, ASessionPageKeepsAnOpenExplanationThroughItsActions)
{
    HealthModelHarness harness;
    // Tells the harness where an export goes. The confirmation checked later names only the file,
    // not its folder.
    harness.exportTo = harness.app.folder.filePath(QStringLiteral("session1.json"));
    const std::unique_ptr<HealthView> view = harness.screen();
    QApplication::setActiveWindow(view.get());
    WorkbenchView *page = workbenchOf(harness, *view);
    ASSERT_NE(page, nullptr);
    // Two sessions are made because the comparison needs another one. Each is marked while the CPU
    // is at 90%, with samples before and after the mark. Only the first is left for the list, so
    // the second stays open for the rest of the test.
    for (int recording = 0; recording < 2; ++recording) {
        press(*page, QStringLiteral("workbench-start"));
        samples(harness, 20, 0.9);
        press(*page, QStringLiteral("workbench-mark"));
        samples(harness, 6, 0.9);
        press(*page, QStringLiteral("workbench-stop"));
        if (recording == 0)
            press(*page, QStringLiteral("workbench-back"));
    }
    ASSERT_NE(page->findChild<SessionDetail *>(QStringLiteral("workbench-session")), nullptr);
    // The first explanation on the page is followed through every step. The weak pointer shows
    // whether a redraw destroyed it.
    const QPointer<WhyDisclosure> why = page->findChild<WhyDisclosure *>();
    ASSERT_FALSE(why.isNull()) << "a finding explains itself";
    why->button()->activate();
    why->button()->setFocus();
    ASSERT_TRUE(why->isOpen());

    // Run after each action to check identity, open state and focus together. An assertion that
    // fails here leaves only the lambda, and the step name in the trace tells which action broke
    // it.
    const auto kept = [&](const char *step) {
        SCOPED_TRACE(step);
        // As the system does when an alert closes: the window is active again, with its focus.
        QApplication::setActiveWindow(view.get());
        ASSERT_FALSE(why.isNull());
        EXPECT_EQ(page->findChild<WhyDisclosure *>(), why.data());
        EXPECT_TRUE(why->isOpen());
        EXPECT_EQ(QApplication::focusWidget(), why->button());
    };
    kept("opened");

    int draws = page->binding()->drawCount();
    auto *picker = page->findChild<QComboBox *>(QStringLiteral("workbench-compare-picker"));
    ASSERT_NE(picker, nullptr);
    // Changing the index alone only alters the entry on show; the signal emitted next is what a
    // user's choice would send.
    picker->setCurrentIndex(1);
    emit picker->activated(1);
    turnEventLoop();
    ASSERT_TRUE(harness.health->sessionsStatus().comparison);
    EXPECT_EQ(text(*page, QStringLiteral("workbench-compare-earlier")),
              QStringLiteral("EARLIER (") + harness.health->sessionsStatus().comparison->other.title
                  + QStringLiteral(")"));
    // Shows that the action really caused a redraw, without which the following check would pass
    // trivially. The same guard stands after each of the other actions.
    EXPECT_GT(page->binding()->drawCount(), draws);
    kept("a comparison chosen");

    draws = page->binding()->drawCount();
    // Here the page uses its real dialogs, so the press blocks until the callback fills in the new
    // title and accepts.
    ASSERT_TRUE(answeringDialog(
        [](QDialog &dialog) {
            auto *rename = qobject_cast<QInputDialog *>(&dialog);
            ASSERT_NE(rename, nullptr);
            rename->setTextValue(QStringLiteral("After cleaning the fans"));
            rename->accept();
        },
        [page] { page->findChild<NativeButton *>(QStringLiteral("workbench-rename"))->activate(); }));
    EXPECT_EQ(text(*page, QStringLiteral("workbench-session-title")), QStringLiteral("After cleaning the fans"));
    EXPECT_GT(page->binding()->drawCount(), draws);
    kept("renamed");

    draws = page->binding()->drawCount();
    page->findChild<NativeButton *>(QStringLiteral("workbench-export"))->activate();
    turnEventLoop();
    EXPECT_EQ(text(*page, QStringLiteral("workbench-message")), QStringLiteral("Exported to session1.json."));
    EXPECT_GT(page->binding()->drawCount(), draws);
    kept("exported");

    // The sessions folder gives way to a file: the store can no longer write its index.
    QDir health(harness.app.folder.filePath(QStringLiteral("Health")));
    ASSERT_TRUE(health.rename(QStringLiteral("Sessions"), QStringLiteral("Sessions-aside")));
    QFile blocker(health.filePath(QStringLiteral("Sessions")));
    // Opening for writing creates the empty file that now occupies the folder's name.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    draws = page->binding()->drawCount();
    ASSERT_TRUE(answeringDialog(
        [](QDialog &dialog) {
            auto *alert = qobject_cast<QMessageBox *>(&dialog);
            ASSERT_NE(alert, nullptr);
            // The button is picked by its text, so the test does not depend on the order in which
            // the platform lays out the alert's buttons.
            for (QAbstractButton *button : alert->buttons())
                if (button->text() == QStringLiteral("Delete"))
                    button->click();
        },
        [page] { page->findChild<NativeButton *>(QStringLiteral("workbench-delete"))->activate(); }));
    // Only the beginning is compared, because what follows the colon is the reason for the
    // failure.
    EXPECT_TRUE(text(*page, QStringLiteral("workbench-message")).startsWith("The session couldn’t be deleted: "));
    EXPECT_GT(page->binding()->drawCount(), draws);
    // A failed delete must leave the session open under its new title.
    EXPECT_EQ(text(*page, QStringLiteral("workbench-session-title")), QStringLiteral("After cleaning the fans"));
    kept("a delete that failed");
}

// Checks the chips and the detail text of a list row from a bare summary. A speed limit of 100 and
// a pressure of 1 are ordinary and give no chip, whereas 99 and 4 do. The chips come in a fixed
// order: how the recording ended, the limit, then memory.
TEST(WorkbenchWording, RowChipsInOrderAndRowDetail)
{
    PerformanceSessionSummary summary;
    summary.duration = 95;
    EXPECT_TRUE(WorkbenchView::chips(summary).isEmpty());
    summary.minSpeedLimit = 100;
    summary.maxPressure = 1;
    EXPECT_TRUE(WorkbenchView::chips(summary).isEmpty());
    summary.end = PerformanceSession::EndReason::Interrupted;
    summary.minSpeedLimit = 99;
    summary.maxPressure = 4;
    EXPECT_EQ(WorkbenchView::chips(summary), (QList<std::pair<QString, Tone>>{{"Interrupted", Tone::Neutral},
                                                                              {"Limited to 99%", Tone::Caution},
                                                                              {"Memory pressure", Tone::Caution}}));
    EXPECT_FALSE(WorkbenchView::rowDetail(summary).contains("marked"));
    summary.markers = 2;
    EXPECT_TRUE(WorkbenchView::rowDetail(summary).endsWith(" · 2 marked"));

    // Of 200 values the last 180 are looked at, indexes 20 to 199, and the missing one at 150 is
    // dropped afterwards. That leaves 179, the first being 20/200 = 0.1. Dropping the gap before
    // cutting would have given 180 values starting at index 19.
    QList<std::optional<double>> running;
    for (int i = 0; i < 200; ++i)
        running << (i != 150 ? std::optional<double>(i / 200.0) : std::nullopt);
    const QList<double> recent = WorkbenchView::recentCPU(running);
    EXPECT_EQ(recent.size(), 179);
    EXPECT_DOUBLE_EQ(recent.first(), 20 / 200.0);
}

TEST(WorkbenchWording, AbsentFiguresAndComparisonHeadings)
{
    // An analysis with nothing in it must say so figure by figure, and not show zeros. The order
    // of this list is relied on below, where index 4 is the speed limit and index 5 the memory
    // pressure.
    const QList<std::pair<QString, QString>> empty = SessionDetail::stats(SessionAnalysis{});
    QStringList values;
    for (const auto &stat : empty)
        values << stat.second;
    EXPECT_EQ(values, (QStringList{"—", "—", "Not available", "No fans read", "Not reported", "Not reported"}));
    SessionAnalysis analysis;
    // A limit of exactly 100 was read and never fell, which is worded differently from a limit
    // that was not reported at all. One step down, to 99, already counts as limited.
    analysis.minimumSpeedLimit = 100;
    analysis.worstPressure = MemoryPressure::Normal;
    EXPECT_EQ(SessionDetail::stats(analysis)[4].second, "Never limited");
    EXPECT_EQ(SessionDetail::stats(analysis)[5].second, "Normal");
    analysis.minimumSpeedLimit = 99;
    EXPECT_EQ(SessionDetail::stats(analysis)[4].second, "Down to 99%");

    const QDateTime start(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    PerformanceSessionSummary other;
    other.title = QStringLiteral("Before");
    other.startedAt = start;
    // When both sessions start at the same moment the other one is called the earlier. A single
    // second later is enough to swap the headings.
    EXPECT_EQ(SessionDetail::headings(start, other),
              std::make_pair(QString("EARLIER (Before)"), QString("LATER (THIS)")));
    other.startedAt = start.addSecs(1);
    EXPECT_EQ(SessionDetail::headings(start, other),
              std::make_pair(QString("EARLIER (THIS)"), QString("LATER (Before)")));
    EXPECT_EQ(SessionDetail::changeText(Change::NotJudged), std::make_pair(QString("—"), QString("Not judged")));

    PerformanceSession session;
    session.startedAt = start;
    session.end = PerformanceSession::EndReason::Stopped;
    // One separator means two facts. The system version is left out while it is unknown, and once
    // known it adds a part of its own.
    EXPECT_EQ(SessionDetail::factLine(session).count(" · "), 1);
    session.context.osVersion = QStringLiteral("14.4");
    session.context.unsupportedOS = true;
    session.end = PerformanceSession::EndReason::TimeLimit;
    EXPECT_TRUE(
        SessionDetail::factLine(session).endsWith(" · macOS 14.4 (via OpenCore) · Stopped at the 2-hour limit"));
}

TEST(WorkbenchWording, FindingGlyphsAndSpans)
{
    // The kind is looked at before the level: a quiet finding gets the green check even when
    // marked urgent. For the other kinds here the level picks the tone. Quiet and root-patch
    // findings have no span, although each case is given a start and an end.
    const struct
    {
        Kind kind;
        HealthLevel level;
        FindingCard::Glyph glyph;
        bool hasSpan;
    } cases[] = {
        {Kind::Quiet, HealthLevel::Urgent, {GlyphMark::Check, Tone::Positive}, false},
        {Kind::Cpu, HealthLevel::Info, {GlyphMark::Info, Tone::Info}, true},
        {Kind::Memory, HealthLevel::Investigate, {GlyphMark::Exclamation, Tone::Caution}, true},
        {Kind::Throttling, HealthLevel::Limited, {GlyphMark::Exclamation, Tone::Caution}, true},
        {Kind::Heat, HealthLevel::Urgent, {GlyphMark::Exclamation, Tone::Critical}, true},
        {Kind::RootPatches, HealthLevel::Investigate, {GlyphMark::Exclamation, Tone::Caution}, false},
    };
    for (const auto &c : cases) {
        SessionFinding finding;
        finding.kind = c.kind;
        finding.level = c.level;
        finding.start = -18;
        finding.end = 65;
        SCOPED_TRACE(sessionFindingKindTable().toRaw(c.kind).toStdString());
        EXPECT_EQ(FindingCard::glyph(finding), c.glyph);
        EXPECT_EQ(FindingCard::span(finding).has_value(), c.hasSpan);
        if (c.hasSpan) {
            // The start of -18 s lies before the recording and is shown as 0:00, while 65 s reads
            // 1:05.
            EXPECT_EQ(*FindingCard::span(finding), "0:00–1:05");
        }
    }
}

TEST(WorkbenchWording, ContributorsReadTheirShareOrTheirMemory)
{
    // The first process has a share of CPU work and is described by it. The second has neither
    // share nor memory, so its spoken value falls back to the memory amount, here zero bytes.
    SessionContributor shared{QStringLiteral("Xcode"), 0.42, 80, 1ULL << 30, false, false};
    SessionContributor idle{QStringLiteral("Mail"), 0, 0, 0, false, false};
    EXPECT_EQ(ContributorTable::accessibleValue(shared), "42% of CPU work");
    EXPECT_EQ(ContributorTable::accessibleValue(idle), VitalsFormat::bytes(0));
    ContributorTable table({shared, idle});
    const QList<ThemedLabel *> memory =
        table.findChildren<ThemedLabel *>(QStringLiteral("workbench-contributor-memory"));
    ASSERT_EQ(memory.size(), 2);
    EXPECT_FALSE(memory[0]->text().isEmpty());
    // The table leaves a memory of zero blank, even though the spoken value above still words it.
    EXPECT_TRUE(memory[1]->text().isEmpty());
}

} // namespace
} // namespace corbelan::testing

namespace corbelan::testing {
namespace {

// The idle card's promise of how often a recording samples is what a recording through the
// program's sampler then keeps.
TEST(WorkbenchBinding, TheIdleCardStatesTheSpacingARecordingKeeps)
{
    // Two places have to agree: the text on the idle card and the spacing of the recorded points.
    // A change of the sampling interval must therefore update both the wording and the 3.0 below.
    HealthModelHarness harness;
    const std::unique_ptr<HealthView> view = harness.screen();
    WorkbenchView *page = workbenchOf(harness, *view);
    ASSERT_NE(page, nullptr);
    QStringList texts;
    for (const ThemedLabel *label : page->findChildren<ThemedLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.join(u'\n').contains(QStringLiteral("the busiest apps every 3 seconds.")))
        << texts.join(u'\n').toStdString();

    press(*page, QStringLiteral("workbench-start"));
    samples(harness, 9, 0.5);
    const QList<SessionPoint> &points = harness.health->recorder()->session().points;
    // At least three points give two spacings to compare; with fewer the loop could pass while
    // checking next to nothing.
    ASSERT_GE(points.size(), 3);
    for (qsizetype index = 1; index < points.size(); ++index)
        EXPECT_DOUBLE_EQ(points.at(index).t - points.at(index - 1).t, 3.0);
}

} // namespace
} // namespace corbelan::testing

namespace corbelan::testing {
namespace {

// The element assistive technology reads for `widget`: name and description, and whether it hides
// its children.
struct Element
{
    // Bundles what is compared for a widget, so that one EXPECT_EQ covers name, description and
    // child count. The default of no children is the case most tests expect.
    QString name;
    QString description;
    int children = 0;

    bool operator==(const Element &) const = default;
};

Element elementOf(QWidget *widget)
{
    // Qt keeps the interface in its own cache, so it is not deleted here.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    return {accessible->text(QAccessible::Name), accessible->text(QAccessible::Description), accessible->childCount()};
}

// A recorded session read aloud: each timeline lane is one element with its title and summary,
// the legend is made of Legend controls (the marks' entry only when there are marks), and each
// stat of the summary strip and each process row of a finding is one element.
TEST(WorkbenchAccessibility, LanesStatsAndProcessRowsAreOneElementEach)
{
    // Runs the same session with and without a mark, since a mark adds a finding and its process
    // rows but must not change how the lanes, the legend and the summary are read.
    for (const bool marked : {true, false}) {
        SCOPED_TRACE(marked ? "with a mark" : "without marks");
        HealthModelHarness harness;
        HealthModel &health = *harness.health;
        WorkbenchView view(*harness.app.model, health);
        health.startRecording();
        for (int t = 0; t <= 60; t += 2) {
            VitalsUpdate update = busy(0.8);
            // Two processes with names of very different length, so that the check on where their
            // bars start would notice a column pushed aside by the longer name.
            update.processes =
                ProcessSnapshot{{{7, QStringLiteral("Xcode"), 480, 2ULL << 30},
                                 {9, QStringLiteral("A process with a rather long name indeed"), 90, 1ULL << 30}},
                                2,
                                2,
                                600,
                                640};
            harness.deliver(t, update);
            // The mark falls at 40 s, with busy samples on both sides, so its finding has
            // processes to list.
            if (t == 40 && marked)
                health.markSlowdown();
        }
        health.stopRecording(PerformanceSession::EndReason::Stopped);
        turnEventLoop();
        auto *timeline = named<SessionTimeline>(view.body(), QStringLiteral("workbench-timeline"));
        ASSERT_NE(timeline, nullptr);

        ASSERT_FALSE(timeline->lanes().isEmpty());
        for (const SessionTimelineGeometry::Lane &lane : timeline->lanes()) {
            QWidget *row = named<QWidget>(timeline, QStringLiteral("workbench-lane-") + lane.id);
            ASSERT_NE(row, nullptr) << lane.id.toStdString();
            // The lane's title is read as the name and its label as the description. A child count
            // of 0 keeps a screen reader from stepping into the drawing's parts.
            EXPECT_EQ(elementOf(row), (Element{lane.title, lane.label, 0}));
        }
        QStringList legend;
        for (const Legend *entry : timeline->findChildren<Legend *>())
            legend << entry->title();
        // No finding is highlighted here, so the entry for a selected finding is absent and the
        // marks' entry stands alone in both passes.
        EXPECT_EQ(legend, QStringList{QStringLiteral("Your marks")}) << "first, with or without marks";

        // Only direct children are taken, as each is one whole stat; a deeper search would also
        // return the labels inside them.
        const QList<QWidget *> stats = named<QWidget>(view.body(), QStringLiteral("workbench-summary"))
                                           ->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        ASSERT_FALSE(stats.isEmpty());
        for (QWidget *stat : stats) {
            const Element element = elementOf(stat);
            EXPECT_EQ(element.children, 0) << element.name.toStdString();
            EXPECT_FALSE(element.name.isEmpty());
            EXPECT_FALSE(element.description.isEmpty()) << element.name.toStdString();
        }

        const QList<QWidget *> rows = view.body()->findChildren<QWidget *>(QStringLiteral("workbench-contributor"));
        // Rows are demanded only in the marked pass. Without a mark there may be none, and the
        // checks below then have nothing to compare.
        if (marked) {
            ASSERT_FALSE(rows.isEmpty()) << "the busy mark lists the processes";
        }
        QList<int> bars;
        for (QWidget *row : rows) {
            EXPECT_EQ(elementOf(row).children, 0) << elementOf(row).name.toStdString();
            // Positions are mapped to the page's body, because rows may sit in different cards and
            // their own coordinates could not be compared.
            if (const auto *bar = row->findChild<SegmentedMeter *>())
                bars << bar->mapTo(view.body(), QPoint(0, 0)).x();
        }
        // A set with one member means that all the bars share the same left edge.
        EXPECT_EQ(QSet<int>(bars.cbegin(), bars.cend()).size(), bars.isEmpty() ? 0 : 1) << "bars start together";
    }
}

// The titles of the three Health pages are headings, as every other page title is; each row of
// a comparison is read as one element: its figure, both values and the change.
TEST(WorkbenchAccessibility, PageTitlesAreHeadingsAndComparisonRowsOneElementEach)
{
    HealthModelHarness harness;
    HealthModel &health = *harness.health;
    recordMinute(harness);
    recordMinute(harness, 600);
    // The last session in the list is the older one. The comparison is made before the screen
    // exists, so it has to appear when the Workbench is first drawn.
    health.compare(health.sessionsStatus().sessions.constLast().id);
    ASSERT_TRUE(health.sessionsStatus().comparison);
    const std::unique_ptr<HealthView> view = harness.screen();
    const struct
    {
        HealthTab tab;
        const char *title;
        const char *text;
    } pages[] = {{HealthTab::Vitals, "health-vitals-title", "Vitals"},
                 {HealthTab::Workbench, "workbench-title", "Performance Workbench"},
                 {HealthTab::Startup, "startup-title", "Startup Items"}};
    for (const auto &page : pages) {
        SCOPED_TRACE(page.text);
        health.setTab(page.tab);
        turnEventLoop();
        // The page is asked for again after each change of tab, since the screen then shows a
        // different one.
        QWidget *title = view->page()->findChild<QWidget *>(QString::fromLatin1(page.title));
        ASSERT_NE(title, nullptr);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(title);
        EXPECT_EQ(accessible->role(), QAccessible::Heading);
        EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(page.text));
    }

    health.setTab(HealthTab::Workbench);
    turnEventLoop();
    const QList<QWidget *> rows = view->page()->findChildren<QWidget *>(QStringLiteral("workbench-compare-row"));
    const QList<SessionComparison::Row> &compared = health.sessionsStatus().comparison->result.rows;
    // The rows are matched to the model by position below, so equal counts are needed before
    // indexing.
    ASSERT_EQ(rows.size(), compared.size());
    for (qsizetype index = 0; index < rows.size(); ++index) {
        const SessionComparison::Row &row = compared.at(index);
        // The metric is the name, and the description reads the value before, the value after and
        // the worded change, separated by commas. The inner labels must not be exposed as
        // children.
        EXPECT_EQ(elementOf(rows.at(index)),
                  (Element{row.metric,
                           row.before + QStringLiteral(", ") + row.after + QStringLiteral(", ")
                               + SessionDetail::changeText(row.change).second,
                           0}));
    }
}

} // namespace
} // namespace corbelan::testing

namespace corbelan::testing {
namespace {

// The page's column is as wide as the page allows (up to its limit) in every face: the empty
// list, a recording, and the list of sessions.
TEST(WorkbenchLayout, TheColumnKeepsItsWidthAcrossFaces)
{
    for (const int width : {640, 900, 1400}) {
        SCOPED_TRACE(width);
        HealthModelHarness harness;
        HealthModel &health = *harness.health;
        WorkbenchView view(*harness.app.model, health);
        view.resize(width, 700);
        view.show();
        QList<int> widths;
        // The turn of the event loop lets the page draw the model's change, and processing events
        // once more lets the resulting layout settle before the column's width is read.
        const auto measure = [&] {
            turnEventLoop();
            QCoreApplication::processEvents();
            widths << named<QWidget>(&view, QStringLiteral("workbench-column"))->width();
        };
        measure();
        health.startRecording();
        harness.deliver(0, busy(0.5));
        measure();
        for (int t = 2; t <= 40; t += 2)
            harness.deliver(t, busy(0.5));
        health.stopRecording(PerformanceSession::EndReason::Stopped);
        // Stopping opens the new session, so it is closed here to reach the list, the third face
        // measured.
        health.closeSession();
        measure();
        const auto *scroll = named<QScrollArea>(&view, QStringLiteral("health-workbench"));
        // The width comes from the viewport and not from the view, so a scroll bar's share is
        // already taken off. A margin is subtracted on both sides and the result is capped at
        // 1040.
        const int expected = std::min(scroll->viewport()->width() - 2 * Theme::Space::xl, 1040);
        EXPECT_EQ(widths, (QList<int>{expected, expected, expected}));
    }
}

} // namespace
} // namespace corbelan::testing

namespace corbelan::testing {
namespace {

// A session with a slowdown mark, busy processes with long names, a long title and a comparison,
// from the narrowest page the window allows to a wide one: every text has the room it needs.
TEST(WorkbenchLayout, NothingInASessionIsCut)
{
    HealthModelHarness harness;
    HealthModel &health = *harness.health;
    for (const double offset : {0.0, 900.0}) {
        harness.now = harness.start.addSecs(qint64(offset));
        health.startRecording();
        for (int t = 0; t <= 60; t += 2) {
            // The CPU jumps from 30% to 90% after 20 s, so the mark at 40 s falls in the busy
            // stretch and its finding has process rows to lay out.
            VitalsUpdate update = busy(t > 20 ? 0.9 : 0.3);
            // The names range from two letters to a long sentence, and one has no spaces at which
            // it could wrap, so short, wrapped and unbreakable texts are all tried.
            update.processes = ProcessSnapshot{
                {{7, QStringLiteral("com.apple.WebKit.WebContent"), 380, 2ULL << 30},
                 {9, QStringLiteral("A helper process whose name goes on and on and on"), 190, 1ULL << 30},
                 {11, QStringLiteral("of"), 60, 1ULL << 20}},
                3,
                3,
                630,
                700};
            harness.deliver(offset + t, update);
            if (t == 40)
                health.markSlowdown();
        }
        health.stopRecording(PerformanceSession::EndReason::Stopped);
    }
    const QUuid open = health.sessionsStatus().selected->id;
    health.rename(open, QStringLiteral("Exporting the holiday video while the backup runs, second try"));
    health.compare(health.sessionsStatus().sessions.constLast().id);
    ASSERT_TRUE(health.sessionsStatus().comparison);
    for (const int width : {420, 560, 700, 1100}) {
        SCOPED_TRACE(width);
        WorkbenchView view(*harness.app.model, health);
        // The page is made tall enough to lay out a long session without scrolling, so that only
        // the width can leave a text short of room.
        view.resize(width, 6000);
        view.show();
        layOut(view);
        // Makes sure that the marker's card is there; without it the checks below would pass on a
        // page lacking its longest texts.
        ASSERT_NE(named<QWidget>(&view, QStringLiteral("workbench-finding-marker")), nullptr);
        EXPECT_EQ(clippedLabelTexts(view), "");
        // A long name may wrap and make its row taller, so the height is compared with what the
        // row itself asks for.
        for (const QWidget *row : view.findChildren<QWidget *>(QStringLiteral("workbench-contributor")))
            EXPECT_GE(row->height(), row->minimumSizeHint().height()) << row->accessibleName().toStdString();
    }
}

} // namespace
} // namespace corbelan::testing

namespace corbelan::testing {
namespace {

// The six figures of a session's summary share the strip equally: in one row where the page has
// room for them, a figure shrinking to no less than four fifths of its width where space is short,
// else in even rows of three or of two. No figure or title is cut, by the strip or by the page.
TEST(WorkbenchLayout, SummaryFiguresShareTheStripInEvenRows)
{
    HealthModelHarness harness;
    recordMinute(harness);
    WorkbenchView view(*harness.app.model, *harness.health);
    view.show();
    QSet<int> rowCounts;
    // One view is narrowed step by step from 1100 to 420, so each layout has to be reached from
    // the one before it and not only from a fresh page.
    for (int width = 1100; width >= 420; width -= 20) {
        SCOPED_TRACE(width);
        view.resize(width, 3000);
        layOut(view);
        const auto *strip = named<QWidget>(&view, QStringLiteral("workbench-summary"));
        ASSERT_NE(strip, nullptr);
        const QList<FittedLabel *> figures = strip->findChildren<FittedLabel *>(QStringLiteral("workbench-stat-value"));
        ASSERT_EQ(figures.size(), 6);
        QMap<int, int> perRow;
        for (const FittedLabel *figure : figures) {
            SCOPED_TRACE(figure->text().toStdString());
            // Rounded up, so a figure that would like 101 px must keep at least 81, not 80.
            EXPECT_GE(figure->width(), int(std::ceil(figure->sizeHint().width() * 0.8)));
            // The strip could give a figure its full width and still reach past the edge of the
            // page, so the visible part is measured as well.
            EXPECT_EQ(shownPart(*figure, view).size(), figure->size()) << "cut by the page";
            ++perRow[figure->mapTo(strip, QPoint(0, 0)).y()];
        }
        // The map is ordered by height on the strip, so the counts come from the top row down. Six
        // figures may stand as one row of six, two rows of three or three rows of two; the last
        // two lists are built as (length, value).
        const QList<int> rows = perRow.values();
        EXPECT_TRUE(rows == QList<int>{6} || rows == QList<int>(2, 3) || rows == QList<int>(3, 2))
            << rows.size() << " rows, the first of " << rows.value(0);
        rowCounts << int(rows.size());
        EXPECT_EQ(clippedLabelTexts(*strip), "");
    }
    // Together these two checks prove that the sweep met more than one arrangement, since each
    // width on its own would also accept a strip that never changed.
    EXPECT_TRUE(rowCounts.contains(1)) << "a wide page has one row";
    EXPECT_GT(rowCounts.size(), 1) << "a narrow page has more";
}

} // namespace
} // namespace corbelan::testing

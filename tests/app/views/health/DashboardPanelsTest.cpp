/*
 * Builds the Health dashboard's panels directly from hand-written reports, snapshots and
 * inventories, with no app model behind them, and checks what they show, say to accessibility and
 * send out. Links go through a fake host that records the URLs it is asked to open, so a test
 * reads back host.state->opened after activating a button. Panels replace their contents on new
 * data, and replaced widgets can linger as children until deferred deletion runs, so tests call
 * settle() before they count or look up rows. Widgets are mostly found by object name, which makes
 * those names part of what is tested.
 */
#include "app/views/health/HealthViewTesting.h"
#include "design/NativeButton.h"
#include "design/NativeCheckbox.h"
#include "design/QuietButton.h"
#include "design/StatusChip.h"
#include "design/StatusGlyph.h"
#include "design/TextField.h"
#include "design/ThemedLabel.h"
#include "health/VitalsFormat.h"
#include "views/health/AlertsPanel.h"
#include "views/health/ProcessesPanel.h"
#include "views/health/SensorsFootnote.h"
#include "views/health/ThisMacPanel.h"
#include "views/health/instruments/Instrument.h"
#include "views/health/instruments/SegmentedMeter.h"
#include "views/health/instruments/UnavailableReading.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using testing::FakeLinkHost;

// When the host has both of these copies, the button opens the Library one; when it has just the
// Applications copy, openCorePatcherApp() returns that.
const QString kLibraryPatcher = QStringLiteral("/Library/Application Support/Dortania/OpenCore-Patcher.app");
const QString kApplicationsPatcher = QStringLiteral("/Applications/OpenCore-Patcher.app");

// Runs the pending deleteLater() calls. Without it findChildren() could still return widgets that
// a panel has already replaced, and counts would come out too high.
void settle()
{
    // Deferred deletes wait for an event loop, and none runs in these tests, so that event type is
    // sent explicitly. The null receiver covers all objects of this thread.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Facts of a patched Mac in good order: the installed, running and root patch versions are all
// 2.0.2, the root patch build equals the system build 23G93, and one accelerator is loaded. Tests
// rely on the resulting report involving the patcher without needing attention, so keep these
// values in step with each other.
PatchedMacReport::Facts patchedFacts()
{
    PatchedMacReport::Facts facts;
    facts.osName = QStringLiteral("macOS Sonoma");
    facts.osVersion = QStringLiteral("14.6.1");
    facts.osBuild = QStringLiteral("23G93");
    facts.unsupportedOS = true;
    facts.openCoreVersion = QStringLiteral("2.0.2");
    facts.patcherInstalledVersion = QStringLiteral("2.0.2");
    facts.rootPatchVersion = QStringLiteral("2.0.2");
    facts.rootPatchBuild = QStringLiteral("23G93");
    facts.graphicsAccelerators = 1;
    return facts;
}

// Fills in the lines directly instead of deriving them from facts, so the report holds one
// positive line and does not involve the patcher.
PatchedMacReport supportedReport()
{
    PatchedMacReport report;
    report.lines = {{PatchedMacReport::Line::Topic::Support, Tone::Positive, QStringLiteral("Supported by Apple"),
                     QStringLiteral("Apple supports this macOS on this Mac.")}};
    return report;
}

// Keeps the positive line and adds a caution after it. One such line among good ones is enough to
// move the panel above the dials and bring out the chip and the troubleshooting button.
PatchedMacReport cautionReport()
{
    PatchedMacReport report = supportedReport();
    report.lines << PatchedMacReport::Line{PatchedMacReport::Line::Topic::Graphics, Tone::Caution,
                                           QStringLiteral("No graphics acceleration"),
                                           QStringLiteral("macOS loaded no accelerated graphics driver.")};
    return report;
}

// Object names of the panel's native buttons in child order, so comparing the list checks the
// order as well as which buttons exist. It settles first so that replaced buttons don't count.
QStringList buttonIds(const QWidget &panel)
{
    settle();
    QStringList ids;
    for (const NativeButton *button : panel.findChildren<NativeButton *>())
        ids << button->objectName();
    return ids;
}

TEST(ThisMacPlacement, FollowsTheReport)
{
    const PatchedMacReport patched(patchedFacts());
    // The placements below mean something only if the report is of this kind: patcher involved,
    // nothing wrong. A change to patchedFacts() that breaks this stops the test here.
    ASSERT_TRUE(patched.involvesPatcher());
    ASSERT_FALSE(patched.needsAttention());
    EXPECT_EQ(ThisMacPanel::placement(std::nullopt), ThisMacPanel::Placement::Hidden);
    // A report with no lines counts the same as no report at all.
    EXPECT_EQ(ThisMacPanel::placement(PatchedMacReport{}), ThisMacPanel::Placement::Hidden);
    EXPECT_EQ(ThisMacPanel::placement(patched), ThisMacPanel::Placement::BelowPanels);
    EXPECT_EQ(ThisMacPanel::placement(supportedReport()), ThisMacPanel::Placement::BelowPanels);
    EXPECT_EQ(ThisMacPanel::placement(cautionReport()), ThisMacPanel::Placement::AboveDials);
}

TEST(ThisMacPanelView, PatchedMacButtonsChipAndSourceNote)
{
    // The second argument lists the paths the host reports as present; 14 is the macOS release.
    const FakeLinkHost host(14, {kLibraryPatcher, kApplicationsPatcher});
    const HealthLinks links = host.links();
    const PatchedMacReport patched(patchedFacts());
    ThisMacPanel panel(patched, links, [] {});
    // The accessory is the attention chip, so a report in good order has none.
    EXPECT_EQ(panel.accessory(), nullptr);
    EXPECT_EQ(buttonIds(panel), (QStringList{"health-open-oclp", "health-open-troubleshooting"}));
    // Each line's widget is named from the line's own id, so the loop covers whatever lines the
    // facts produce without listing them here.
    for (const PatchedMacReport::Line &line : patched.lines)
        EXPECT_NE(panel.findChild<QWidget *>(QStringLiteral("health-this-mac-") + line.id()), nullptr);
    EXPECT_TRUE(ThisMacPanel::sourceNote(patched).startsWith(QStringLiteral("From OCLP’s own records")));

    auto *open = panel.findChild<NativeButton *>(QStringLiteral("health-open-oclp"));
    // Activation opens the link before it returns, so no event loop has to turn before the host's
    // record is read.
    open->activate();
    ASSERT_EQ(host.state->opened.size(), 1);
    EXPECT_EQ(host.state->opened.first(), QUrl::fromLocalFile(kLibraryPatcher));
}

TEST(ThisMacPanelView, ButtonsOnlyWhenThePatcherIsInvolvedOrAttentionIsNeeded)
{
    const FakeLinkHost host(14);
    const HealthLinks links = host.links();
    ThisMacPanel supported(supportedReport(), links, [] {});
    EXPECT_TRUE(buttonIds(supported).isEmpty());
    EXPECT_EQ(
        ThisMacPanel::sourceNote(supportedReport()),
        QStringLiteral("From Tessary’s compatibility catalog and the graphics drivers macOS has loaded right now."));

    // Declared before the panel whose callback refers to it, so the counter outlives that panel.
    int troubleshooting = 0;
    ThisMacPanel caution(cautionReport(), links, [&troubleshooting] { ++troubleshooting; });
    auto *chip = qobject_cast<StatusChip *>(caution.accessory());
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->title(), QStringLiteral("Needs attention"));
    EXPECT_EQ(chip->tone(), Tone::Caution);
    EXPECT_EQ(buttonIds(caution), QStringList{"health-open-troubleshooting"});
    caution.findChild<NativeButton *>(QStringLiteral("health-open-troubleshooting"))->activate();
    EXPECT_EQ(troubleshooting, 1);

    // The patcher is involved but its app is nowhere: the button is left out, not disabled.
    ThisMacPanel patched(PatchedMacReport(patchedFacts()), links, [] {});
    EXPECT_EQ(buttonIds(patched), QStringList{"health-open-troubleshooting"});
}

// Every line that is not positive or informational asks for a look with the exclamation mark,
// in its own tone: a critical line (root patches that don't match, no graphics acceleration) draws
// no cross here.
TEST(ThisMacPanelView, LinesMarkOnlyGoodNewsAndInformationApart)
{
    // Pairs each tone with the mark expected for it. The glyph keeps the line's tone, so Caution
    // and Critical share the exclamation mark and differ in tone alone.
    const struct
    {
        Tone tone;
        GlyphMark mark;
    } cases[] = {{Tone::Positive, GlyphMark::Check},
                 {Tone::Info, GlyphMark::Info},
                 {Tone::Caution, GlyphMark::Exclamation},
                 {Tone::Critical, GlyphMark::Exclamation},
                 {Tone::Neutral, GlyphMark::Exclamation}};
    const FakeLinkHost host(14);
    for (const auto &c : cases) {
        // Adds the tone's number to any failure message, since every round of the loop fails at
        // the same place in the source.
        SCOPED_TRACE(int(c.tone));
        PatchedMacReport report;
        report.lines = {{PatchedMacReport::Line::Topic::Graphics, c.tone, QStringLiteral("Graphics"),
                         QStringLiteral("What macOS loaded.")}};
        const ThisMacPanel panel(report, host.links(), [] {});
        // The topic gives the last part of the name: Topic::Graphics is found as
        // health-this-mac-graphics.
        const auto *glyph =
            panel.findChild<QWidget *>(QStringLiteral("health-this-mac-graphics"))->findChild<StatusGlyph *>();
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->mark(), c.mark);
        EXPECT_EQ(glyph->tone(), c.tone);
    }
}

// The pane addresses change between macOS 12 and 13, so one release is checked on each side of
// that step. The URLs must match exactly and in the order they were opened.
TEST(HealthLinksOpeners, SettingsPanesByMacOSRelease)
{
    const FakeLinkHost ventura(13);
    EXPECT_TRUE(ventura.links().openLoginItemsSettings().opened());
    EXPECT_TRUE(ventura.links().openBatterySettings().opened());
    EXPECT_EQ(ventura.state->opened,
              (QList<QUrl>{QUrl("x-apple.systempreferences:com.apple.LoginItems-Settings.extension"),
                           QUrl("x-apple.systempreferences:com.apple.Battery-Settings.extension")}));

    const FakeLinkHost monterey(12);
    EXPECT_TRUE(monterey.links().openLoginItemsSettings().opened());
    EXPECT_TRUE(monterey.links().openBatterySettings().opened());
    EXPECT_EQ(monterey.state->opened, (QList<QUrl>{QUrl("x-apple.systempreferences:com.apple.preferences.users"),
                                                   QUrl("x-apple.systempreferences:com.apple.preference.battery")}));

    // With the third argument false the host turns down every open. The outcome then carries a
    // sentence for the person instead of counting as opened.
    const FakeLinkHost refusing(14, {}, false);
    EXPECT_EQ(refusing.links().openBatterySettings().problem,
              QStringLiteral("macOS couldn’t open the Battery settings."));
}

TEST(HealthLinksOpeners, ActivityMonitorAndPatcherApp)
{
    // No path is listed as present here, yet the open still goes to the /Applications location.
    // The next host lists the /System location and gets that one.
    const FakeLinkHost older(10);
    EXPECT_TRUE(older.links().openActivityMonitor().opened());
    EXPECT_EQ(older.state->opened, QList<QUrl>{QUrl::fromLocalFile("/Applications/Utilities/Activity Monitor.app")});

    const FakeLinkHost current(14, {QStringLiteral("/System/Applications/Utilities/Activity Monitor.app")});
    EXPECT_TRUE(current.links().openActivityMonitor().opened());
    EXPECT_EQ(current.state->opened,
              QList<QUrl>{QUrl::fromLocalFile("/System/Applications/Utilities/Activity Monitor.app")});

    // The temporary host lives until the end of the full expression, which is long enough for the
    // links made from it.
    EXPECT_EQ(FakeLinkHost(14, {kApplicationsPatcher}).links().openCorePatcherApp(),
              QUrl::fromLocalFile(kApplicationsPatcher));
    // With no copy of the app present the result is empty, which is why ThisMacPanel can leave the
    // button out.
    EXPECT_FALSE(FakeLinkHost(14).links().openCorePatcherApp());
}

TEST(HealthLinksOpeners, ElsewhereThanMacOSEachSaysSoAndOpensNothing)
{
    // A host made without a release stands for a system that isn't macOS. The trailing underscore
    // keeps the name clear of the linux macro that GCC predefines in its GNU modes.
    const FakeLinkHost linux_;
    const HealthLinks links = linux_.links();
    for (const LinkOutcome &outcome :
         {links.openLoginItemsSettings(), links.openBatterySettings(), links.openActivityMonitor()}) {
        // An assertion, not an expectation, because the next line dereferences problem, which is
        // there only when the open failed.
        ASSERT_FALSE(outcome.opened());
        EXPECT_TRUE(outcome.problem->contains(QStringLiteral("this system"))) << outcome.problem->toStdString();
    }
    EXPECT_TRUE(linux_.state->opened.isEmpty());
}

// Makes `count` processes with pids from 1000 up and CPU falling by 20 each: 250 for the first,
// 110 for the eighth. Each uses 64 MiB. The measured and total counts stay 212 and 431 whatever
// `count` is, so the note's text can be predicted.
ProcessSnapshot snapshot(int count)
{
    ProcessSnapshot result;
    for (int i = 0; i < count; ++i)
        result.top << ProcessActivity{1000 + i, QStringLiteral("Process %1").arg(i), 250.0 - 20 * i, 64ull << 20};
    result.measuredCount = 212;
    result.totalCount = 431;
    return result;
}

TEST(ProcessesPanelView, SixRowsOfEightAndTheMeasuredNote)
{
    const FakeLinkHost host;
    const HealthLinks links = host.links();
    ProcessesPanel panel(links);
    panel.setSnapshot(snapshot(8));
    settle();
    // Pids 1000 to 1005 must have a row, while 1006 and 1007 must have none.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(panel.findChild<QWidget *>(QStringLiteral("health-process-%1").arg(1000 + i)) != nullptr, i < 6) << i;
    // The note is looked for by its text among all labels, so its place in the panel is free to
    // change.
    bool noted = false;
    for (const ThemedLabel *label : panel.findChildren<ThemedLabel *>())
        noted = noted || label->text() == ProcessesPanel::measuredNote(snapshot(8));
    EXPECT_TRUE(noted);
    EXPECT_TRUE(ProcessesPanel::measuredNote(snapshot(1)).contains(QStringLiteral("measure 212 of 431 processes;")));

    // An empty snapshot replaces the rows with a single placeholder. Settling first keeps anything
    // already replaced out of the count.
    panel.setSnapshot(ProcessSnapshot{});
    settle();
    const QList<UnavailableReading *> placeholder = panel.findChildren<UnavailableReading *>();
    ASSERT_EQ(placeholder.size(), 1);
    EXPECT_EQ(placeholder.first()->title(), QStringLiteral("Measuring processes…"));
}

// CPU is a percentage of one core, so 250 means two and a half cores. The fraction reaches the
// meter as 2.5, not cut to 1, and turns the color to caution. Exactly 100 is the edge case: it
// still gets the accent color.
TEST(ProcessesPanelView, AboveOneCoreFillsTheMeterInCaution)
{
    const FakeLinkHost host;
    const HealthLinks links = host.links();
    ProcessesPanel panel(links);
    ProcessSnapshot busy;
    busy.top = {ProcessActivity{7, QStringLiteral("kernel_task"), 250, 1ull << 30},
                ProcessActivity{8, QStringLiteral("WindowServer"), 100, 1ull << 29}};
    panel.setSnapshot(busy);
    settle();
    EXPECT_EQ(ProcessesPanel::cpuText(250), QStringLiteral("250%"));
    // Looks the meter up on each call instead of holding a pointer to it.
    const auto meterOf = [&panel](int pid) {
        return panel.findChild<QWidget *>(QStringLiteral("health-process-%1").arg(pid))->findChild<SegmentedMeter *>();
    };
    EXPECT_EQ(meterOf(7)->segments().first().color, Instrument::caution);
    EXPECT_DOUBLE_EQ(meterOf(7)->segments().first().fraction, 2.5);
    EXPECT_EQ(meterOf(8)->segments().first().color, Theme::Color::accent);
    const QWidget *row = panel.findChild<QWidget *>(QStringLiteral("health-process-7"));
    EXPECT_EQ(row->accessibleName(), QStringLiteral("kernel_task"));
    // The memory text is built with the same formatter the row is expected to use, so this checks
    // the sentence around it and not how bytes are written.
    EXPECT_EQ(row->accessibleDescription(),
              QStringLiteral("250 percent CPU, ") + VitalsFormat::bytes(1ull << 30) + QStringLiteral(" memory"));
}

TEST(ProcessesPanelView, ActivityMonitorMissingIsSaidAndKeptAcrossSnapshots)
{
    const FakeLinkHost host;
    const HealthLinks links = host.links();
    ProcessesPanel panel(links);
    // isVisible() is true only when the ancestors are shown too, so the panel must be on screen
    // before the problem label is checked.
    panel.show();
    qobject_cast<QuietButton *>(panel.accessory())->activate();
    auto *problem = panel.findChild<ThemedLabel *>(QStringLiteral("health-activity-monitor-problem"));
    ASSERT_NE(problem, nullptr);
    EXPECT_TRUE(problem->isVisible());
    EXPECT_EQ(problem->text(), QStringLiteral("Activity Monitor is part of macOS and isn’t available on this system."));
    panel.setSnapshot(snapshot(2));
    settle();
    // Looked up again because the new snapshot may have rebuilt the panel and settle() would then
    // have deleted the label the old pointer referred to.
    problem = panel.findChild<ThemedLabel *>(QStringLiteral("health-activity-monitor-problem"));
    EXPECT_FALSE(problem->text().isEmpty());
}

TEST(AlertsPanelView, MenuDisabledWhileOffButKeepsTheChoice)
{
    AlertsPanel panel;
    panel.setState(false, 95, std::nullopt);
    EXPECT_FALSE(panel.temperatureMenu()->isEnabled());
    EXPECT_EQ(panel.temperatureMenu()->currentText(), QStringLiteral("95 °C"));
    EXPECT_EQ(panel.holdLabel()->text(), QStringLiteral("for 30 seconds"));
    // The panel is not shown in this test, so isVisible() would be false for every child.
    // isHidden() tells whether the label itself was hidden.
    EXPECT_TRUE(panel.lastAlertLabel()->isHidden());
    EXPECT_FALSE(panel.toggle()->isChecked());

    // A temperature of 0 means no temperature alert: the menu reads Off and the hold text is
    // empty, yet the menu stays enabled because alerts as a whole are on.
    panel.setState(true, 0, QStringLiteral("Mac is hot"));
    EXPECT_TRUE(panel.temperatureMenu()->isEnabled());
    EXPECT_EQ(panel.temperatureMenu()->currentText(), QStringLiteral("Off"));
    EXPECT_TRUE(panel.holdLabel()->text().isEmpty());
    EXPECT_FALSE(panel.lastAlertLabel()->isHidden());
    EXPECT_EQ(panel.lastAlertLabel()->text(), QStringLiteral("Last alert: Mac is hot"));
}

TEST(AlertsPanelView, ChoicesGoOutAsSignals)
{
    AlertsPanel panel;
    panel.setState(true, 90, std::nullopt);
    // The spies are attached after setState(), so they count what the person's choices send and
    // not anything emitted while the panel is filled.
    QSignalSpy temperatures(&panel, &AlertsPanel::alertTemperatureChosen);
    QSignalSpy enabled(&panel, &AlertsPanel::alertsEnabledChosen);
    const QStringList labels{"Off", "90 °C", "95 °C", "100 °C"};
    for (int i = 0; i < labels.size(); ++i)
        EXPECT_EQ(panel.temperatureMenu()->itemText(i), labels[i]);
    // Emitting the menu's signal stands in for a pick by the person. Index 0 is Off and goes out
    // as the temperature 0.
    emit panel.temperatureMenu()->activated(0);
    ASSERT_EQ(temperatures.size(), 1);
    EXPECT_EQ(temperatures.first().first().toDouble(), 0.0);
    // setState() left alerts on, so activating the toggle asks for off.
    panel.toggle()->activate();
    ASSERT_EQ(enabled.size(), 1);
    EXPECT_FALSE(enabled.first().first().toBool());
}

// Covers three cases: before any inventory the line is hidden, a battery reported as not present
// shows it, and an available one hides it again.
TEST(SensorsFootnoteView, BatteryLineOnlyWhenNoneIsPresent)
{
    SensorsFootnote footnote;
    EXPECT_TRUE(footnote.batteryLine()->isHidden());
    SensorInventory desktop;
    desktop.battery = MetricAvailability::notPresent();
    footnote.setInventory(desktop);
    EXPECT_FALSE(footnote.batteryLine()->isHidden());
    // The accessible name has to end with the battery line while it is shown, so the sentence is
    // read out as well as drawn.
    EXPECT_TRUE(footnote.accessibleName().endsWith(QLatin1Char(' ') + footnote.batteryLine()->text()));
    SensorInventory laptop;
    laptop.battery = MetricAvailability::available();
    footnote.setInventory(laptop);
    EXPECT_TRUE(footnote.batteryLine()->isHidden());
}

// The readings come from this system's own sources, which the footnote names: here the kernel's
// files, and a Mac's controller only through the driver that reaches it.
TEST(SensorsFootnoteView, NamesWhereThisSystemsReadingsComeFrom)
{
    // This expects the wording for Linux and fixes just the beginning of the text, leaving what
    // follows free to change.
    const SensorsFootnote footnote;
    EXPECT_TRUE(footnote.body().startsWith(
        QStringLiteral("Read directly from the Linux kernel’s /proc and /sys files (on an Intel Mac, its system "
                       "management controller through the applesmc driver), without administrator rights")))
        << footnote.body().toStdString();
}

} // namespace
} // namespace corbelan

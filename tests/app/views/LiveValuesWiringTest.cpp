// The widgets that show live values follow the controller themselves, wherever the program shows
// them: Apple's download block, the installer-USB sheet and the Downloads page's package bar. While
// the work moves a step at a time, each step's values reach the same widgets, which the screens
// around them never draw again for it.

#include "app/views/InstallerUSBSheetProgram.h"
#include "app/views/LiveWork.h"

#include "design/InteractiveControl.h"
#include "models/InstallerUSBFlow.h"
#include "models/PreflightModel.h"
#include "views/common/Formats.h"
#include "views/common/PreflightWidgets.h"
#include "views/downloads/AppleInstallerProgressView.h"
#include "views/usb/InstallerUSBSheet.h"

#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace corbelan::testing {
namespace {

// A binding that follows its model shows a change within a turn or two of the event loop; a
// frozen widget never does. Counts turns rather than time, so a busy machine changes nothing.
[[nodiscard]] bool shownWithin(const std::function<bool()> &shows)
{
    // The condition is tested before each turn, so a widget that is already right returns at once
    // without running the event loop.
    for (int turn = 0; turn < 10; ++turn) {
        if (shows())
            return true;
        ProgramUnderTest::turn();
    }
    // One last look after the tenth turn; without it, a change delivered by that turn would be
    // reported as never shown.
    return shows();
}

// The bar position for a whole percent, in the bar's own steps. The multiplication comes first
// because this is integer arithmetic: 45 / 100 would already be 0, and the bar would be expected
// empty for anything below 100. A fraction of a step is cut off.
[[nodiscard]] int barValue(int percent)
{
    return percent * DeterminateProgress::kSteps / 100;
}

// --- Apple's download block ---------------------------------------------------------------

struct AppleCase
{
    const char *name;
    AppSection section;
    // Set only for the preparation section; the page cases leave it empty and it is handed to
    // show() as it is.
    std::optional<PreparationArea> area;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case is printed by its name and
// not as the raw bytes of the struct.
void PrintTo(const AppleCase &c, std::ostream *out)
{
    *out << c.name;
}

class AppleBlockFollowsItsDownload : public ::testing::TestWithParam<AppleCase>
{
};

// Apple's stand-in prints one progress line a step: the block's percent, bar and elapsed time show
// each step the controller now holds, in the same labels and bar.
TEST_P(AppleBlockFollowsItsDownload, EachStepMovesThePercentBarAndElapsedTimeInPlace)
{
    const AppleCase &c = GetParam();
    LiveProgram live;
    live.show(c.section, c.area);
    // The list of installers arrives while the event loop turns and the optional stays empty until
    // then, so dereferencing it before this wait would be undefined.
    ASSERT_TRUE(
        ProgramUnderTest::turnUntil([&live] { return live.program.preflight().appleInstallers().has_value(); }));
    const QList<AppleFullInstaller> listed = *live.program.preflight().appleInstallers();
    ASSERT_FALSE(listed.isEmpty());
    // The fetch starts through the model and not through a button, so the same test body serves
    // each of the places below.
    live.program.preflight().fetchAppleInstaller(listed.first());
    live.work.appleStep();
    PreflightModel &preflight = live.program.preflight();
    // The first step must have reached the model before the block is looked up, because the
    // widgets captured next are expected to show 10% already.
    ASSERT_TRUE(ProgramUnderTest::turnUntil([&preflight] { return preflight.appleFetchStatus().percent == 10; }));
    live.program.settle();
    layOut(*live.window());

    // QPointer turns null when its widget is deleted, which is how the test notices a block that
    // was thrown away and rebuilt.
    const QPointer<AppleInstallerProgressView> block =
        live.shown<AppleInstallerProgressView>(QStringLiteral("installer-download-status"));
    ASSERT_NE(block, nullptr) << "no Apple download block shows here";
    const QPointer<DeterminateProgress> bar = child<DeterminateProgress>(block, "installer-fetch-progress");
    const QPointer<QLabel> percent = child<QLabel>(block, "installer-fetch-percent");
    const QPointer<QLabel> elapsed = child<QLabel>(block, "installer-fetch-elapsed");
    ASSERT_TRUE(bar && percent && elapsed);
    ASSERT_EQ(percent->text().toStdString(), "10%");

    // Two things are checked: the captured widgets still exist, and a fresh lookup by name finds
    // those same objects. The lookup matters when a replacement is shown while the old widget is
    // still alive, since the pointers alone would not reveal it.
    const auto sameWidgets = [&] {
        return block && bar && percent && elapsed
               && live.shown<AppleInstallerProgressView>(QStringLiteral("installer-download-status")) == block
               && child<DeterminateProgress>(block, "installer-fetch-progress") == bar
               && child<QLabel>(block, "installer-fetch-percent") == percent
               && child<QLabel>(block, "installer-fetch-elapsed") == elapsed;
    };
    // Step 1 was taken before the widgets were captured, so the loop goes on with steps 2 to 4 and
    // expects 20%, 30% and 40%.
    for (int step = 2; step <= 4; ++step) {
        const QString shownBefore = percent->text();
        live.work.appleStep();
        ASSERT_TRUE(ProgramUnderTest::turnUntil([&preflight, step] {
            return preflight.appleFetchStatus().percent == step * 10;
        })) << "Apple's stand-in reported no step "
            << step;
        const QString expected = QString::number(step * 10) + QLatin1Char('%');
        // The label is tested for null on each look because the turns in between may delete it;
        // the failure text then says "nothing".
        EXPECT_TRUE(shownWithin([&] { return percent && percent->text() == expected; }))
            << "step " << step << ": the percent shows " << (percent ? percent->text().toStdString() : "nothing");
        // Has to be an ASSERT: the checks after it dereference these pointers.
        ASSERT_TRUE(sameWidgets()) << "step " << step << ": the block or its live parts were made again";
        EXPECT_NE(percent->text().toStdString(), shownBefore.toStdString()) << "step " << step;
        // The bar is read without further waiting, so it has to have moved by the time the percent
        // label did. At step 3 that means barValue(30) and the spoken text "30 percent".
        EXPECT_EQ(bar->value(), barValue(step * 10)) << "step " << step;
        EXPECT_EQ(bar->accessibleDescription().toStdString(),
                  (QString::number(step * 10) + QStringLiteral(" percent")).toStdString());
    }

    // The elapsed time moves with the tool's clock, once a second.
    const QString elapsedBefore = elapsed->text();
    // Any later second will do, so the test does not depend on how long the steps above took.
    const int secondsBefore = preflight.appleFetchStatus().elapsed;
    ASSERT_TRUE(ProgramUnderTest::turnUntil([&preflight, secondsBefore] {
        return preflight.appleFetchStatus().elapsed > secondsBefore;
    })) << "Apple's tool reported no elapsed time";
    // Reads the model's seconds anew on each call, because the clock may move on during the turns
    // and a value taken once would go stale. 75 seconds must show as "1m 15s elapsed"; text after
    // that is left unchecked.
    const auto elapsedShown = [&] {
        const int seconds = preflight.appleFetchStatus().elapsed;
        return elapsed
               && elapsed->text().startsWith(QStringLiteral("%1m %2s elapsed").arg(seconds / 60).arg(seconds % 60));
    };
    EXPECT_TRUE(shownWithin(elapsedShown))
        << "the elapsed line lags the tool's " << preflight.appleFetchStatus().elapsed << " s";
    ASSERT_TRUE(sameWidgets()) << "the block or its live parts were made again";
    EXPECT_NE(elapsed->text().toStdString(), elapsedBefore.toStdString());

    // The fetch is cancelled and given time to end before the program is finished. The result of
    // the wait is dropped, since what the test is about has been checked by now.
    preflight.cancelAppleInstallerFetch();
    (void)ProgramUnderTest::turnUntil([&preflight] { return !preflight.fetchingAppleInstaller(); });
    live.finish();
}

INSTANTIATE_TEST_SUITE_P(Places, AppleBlockFollowsItsDownload,
                         ::testing::Values(AppleCase{"downloads_page", AppSection::Downloads, std::nullopt},
                                           AppleCase{"installer_usb_page", AppSection::InstallerUSB, std::nullopt},
                                           AppleCase{"preparation_installation", AppSection::Preparation,
                                                     PreparationArea::Installation}),
                         [](const ::testing::TestParamInfo<AppleCase> &row) { return std::string(row.param.name); });

// --- The Downloads page's package bar -----------------------------------------------------

// The package comes from 127.0.0.1 a step at a time: the page's bar and byte line show each
// step's received bytes, in the same bar and label.
TEST(DownloadsBarFollowsItsTransfer, EachStepMovesTheBarAndByteLineInPlace)
{
    LiveProgram live;
    live.show(AppSection::Downloads);
    // The plan's offer is the one the server sends; the page lists the package's releases by version.
    const std::optional<PatcherDownloadOffer> offer = reviewedPatcherOffer(live.program.model());
    // The version and the download below both dereference the offer, so the test ends here if
    // there is none.
    ASSERT_TRUE(offer);
    // The version is part of the object names of the bar and the byte line, which tells this
    // release's row from the others on the page.
    const QString version = offer->version;
    live.program.preflight().startDownload(*offer);
    // One step is received before the lookup, so the row already shows a running transfer when its
    // widgets are captured.
    ASSERT_TRUE(live.downloadStep());
    live.program.settle();
    PreflightModel &preflight = live.program.preflight();
    ASSERT_EQ(preflight.download().phase, PatcherDownloader::State::Phase::Downloading)
        << preflight.download().message.toStdString();

    const QPointer<DeterminateProgress> bar =
        live.shown<DeterminateProgress>(QStringLiteral("downloads-progress-") + version);
    const QPointer<QLabel> bytes = live.shown<QLabel>(QStringLiteral("downloads-bytes-") + version);
    ASSERT_TRUE(bar && bytes);
    const qint64 expected = preflight.download().expected;
    // Ties the total the model reports to the size made up by the steps, so the fractions worked
    // out below rest on a known whole.
    ASSERT_EQ(expected, LiveWork::kStepBytes * LiveWork::kPackageSteps);

    // Stops one short of kPackageSteps: each pass requires the phase to be Downloading still,
    // which the step that completes the package could not promise.
    for (int step = 2; step < LiveWork::kPackageSteps; ++step) {
        const int barBefore = bar->value();
        const QString bytesBefore = bytes->text();
        ASSERT_TRUE(live.downloadStep()) << "step " << step;
        ASSERT_EQ(preflight.download().phase, PatcherDownloader::State::Phase::Downloading) << "step " << step;
        const qint64 received = preflight.download().received;
        // Worked out from the bytes received and rounded to the nearest step, unlike barValue,
        // which cuts off. The division is done in double because the integer quotient would be 0
        // until the last byte.
        const int value = int(std::lround(double(received) / double(expected) * DeterminateProgress::kSteps));
        // A bar that is gone is reported as -1, a value this calculation cannot give.
        EXPECT_TRUE(shownWithin([&] { return bar && bar->value() == value; }))
            << "step " << step << ": the bar shows " << (bar ? bar->value() : -1) << " for " << received << " bytes";
        ASSERT_TRUE(bar && bytes) << "step " << step << ": the bar or its byte line was made again";
        EXPECT_EQ(live.shown<DeterminateProgress>(QStringLiteral("downloads-progress-") + version), bar.data());
        EXPECT_EQ(live.shown<QLabel>(QStringLiteral("downloads-bytes-") + version), bytes.data());
        EXPECT_NE(bar->value(), barBefore) << "step " << step;
        // Checks the received part and the " of " after it, through the same formatter, so the
        // wording of the total is left open.
        EXPECT_TRUE(bytes->text().startsWith(Formats::bytes(received) + QStringLiteral(" of ")))
            << "step " << step << ": " << bytes->text().toStdString();
        EXPECT_NE(bytes->text().toStdString(), bytesBefore.toStdString()) << "step " << step;
    }
    live.finish();
}

// --- The installer-USB sheet --------------------------------------------------------------

struct SheetCase
{
    const char *name;
    AppSection section;
    std::optional<PreparationArea> area;
    const char *choose; // the control that opens the sheet there
};

void PrintTo(const SheetCase &c, std::ostream *out)
{
    *out << c.name;
}

// Adds nothing to the GoogleTest base; it gives the suite its name and its parameter type.
class SheetFollowsItsCreation : public ::testing::TestWithParam<SheetCase>
{
};

// Apple's tool copies macOS a step at a time behind the privileged session: the sheet's percent,
// bar and log show each step the controller now holds, in the same sheet and widgets.
TEST_P(SheetFollowsItsCreation, EachStepMovesThePercentBarAndLogInPlace)
{
    const SheetCase &c = GetParam();
    // adjust() copies the shared pointers into the services, so the test and the program hold the
    // same runs object. That is how the test can reach, through standIns, the run the program
    // starts.
    const InstallerUSBStandIns standIns;
    LiveProgram live(LiveProgram::Drives::TwoSticks, standIns.adjust());
    // Sets the same window size for both hosts before either page is shown.
    live.window()->resize(1000, 900);
    live.show(c.section, c.area);
    ASSERT_TRUE(live.press(QString::fromLatin1(c.choose))) << "nothing offers to choose a USB here";
    live.program.settle();

    const QPointer<InstallerUSBSheet> sheet = openSheet(*live.window());
    ASSERT_NE(sheet, nullptr) << "no installer-USB sheet opened";
    ASSERT_TRUE(pressIn(sheet, "usb-guide-drive-0"));
    live.program.settle();
    ASSERT_TRUE(pressIn(sheet, "usb-guide-acknowledge"));
    live.program.settle();
    ASSERT_TRUE(pressIn(sheet, "usb-guide-continue"));
    // The checks before erasing, then the privileged run.
    live.program.settle();
    PreflightModel &preflight = live.program.preflight();
    // The run is taken after settling, when the checks are through; if they refused, there is no
    // started run and the guide's message explains the failure.
    const std::shared_ptr<FixtureInstallerUSBRun> run = standIns.runs->last();
    ASSERT_TRUE(run && run->started()) << "no creation started: "
                                       << preflight.installerUSBGuide()->message.value_or(QString()).toStdString();

    // The returned progress is kept and only its percent is changed in the loop, so the phase
    // stays Copying and the list of reported phases stays whole.
    InstallerUSBProgress progress = authorizeCopying(*run, 5);
    // Starts with the text authorizeCopying gave the run, because setLog is handed the complete
    // log at each step and not just the new line.
    QString log = QString::fromLatin1(kErasedLog);
    // Setting values on the run does not by itself show them; the test advances the program's
    // timers by one tick for the flow to take them over.
    live.program.timers->advance(InstallerUSBFlow::kTick);
    live.program.settle();
    ASSERT_EQ(preflight.installerUSBGuide()->stage, InstallerUSBGuide::Stage::Creating);
    ASSERT_EQ(openSheet(*live.window()), sheet.data());
    // The log is opened before its widgets are looked up, so the label captured below belongs to
    // the opened card.
    ASSERT_TRUE(pressIn(sheet, "usb-guide-log-toggle"));
    live.program.settle();

    const QPointer<DeterminateProgress> bar = child<DeterminateProgress>(sheet, "usb-guide-progress");
    const QPointer<QLabel> percent = child<QLabel>(sheet, "usb-guide-percent");
    QWidget *logCard = child<QWidget>(sheet, "usb-guide-log");
    // The card's first label is taken as the log text; without a card this stays null and the
    // ASSERT below stops the test.
    const QPointer<QLabel> logLine = logCard ? logCard->findChild<QLabel *>() : nullptr;
    const QPointer<QLabel> status = child<QLabel>(sheet, "usb-guide-status");
    ASSERT_TRUE(bar && percent && logLine && status);
    ASSERT_EQ(percent->text().toStdString(), "5%");
    const QString copying = status->text();

    for (const int step : {20, 45, 70}) {
        const QString percentBefore = percent->text();
        const int barBefore = bar->value();
        const QString logBefore = logLine->text();
        progress.percent = step;
        // Progress and log are both set before the timer advances, so a single tick has to carry
        // the two of them to the sheet.
        run->setProgress(progress);
        log += QStringLiteral("Copying to disk: %1%\n").arg(step);
        run->setLog(log);
        live.program.timers->advance(InstallerUSBFlow::kTick);
        // Read directly after the tick, with no turn of the event loop between: the model must
        // hold the new percent by then, and only the widgets are given turns to follow.
        ASSERT_EQ(preflight.installerUSBGuide()->progress.percent, step);
        const QString expected = QString::number(step) + QLatin1Char('%');
        EXPECT_TRUE(shownWithin([&] { return percent && percent->text() == expected; }))
            << step << "%: the sheet shows " << (percent ? percent->text().toStdString() : "no percent");
        ASSERT_TRUE(sheet && bar && percent && logLine && status)
            << step << "%: the sheet or its live parts were made again";
        EXPECT_EQ(openSheet(*live.window()), sheet.data());
        EXPECT_EQ(child<DeterminateProgress>(sheet, "usb-guide-progress"), bar.data());
        EXPECT_EQ(child<QLabel>(sheet, "usb-guide-percent"), percent.data());
        EXPECT_NE(percent->text().toStdString(), percentBefore.toStdString());
        EXPECT_EQ(bar->value(), barValue(step)) << step << "%";
        EXPECT_NE(bar->value(), barBefore);
        // chopped(1) drops the percent sign, so "45%" becomes "45 percent".
        EXPECT_EQ(bar->accessibleDescription().toStdString(),
                  (expected.chopped(1) + QStringLiteral(" percent")).toStdString());
        EXPECT_EQ(logLine->text().toStdString(), preflight.installerLogText().value_or(QString()).toStdString());
        // The run's log ends in a line break but the shown text must end with the percent sign, so
        // the label is expected without the trailing break. This also proves that the newest line
        // is there, which comparing with the model alone would not.
        EXPECT_TRUE(logLine->text().endsWith(QStringLiteral("Copying to disk: %1%").arg(step)))
            << logLine->text().toStdString();
        EXPECT_NE(logLine->text().toStdString(), logBefore.toStdString());
        // Within one phase the status line says the same.
        EXPECT_EQ(status->text().toStdString(), copying.toStdString());
    }

    // Ends the run as stopped and lets the program take in that result before it is finished, so
    // no creation is left under way.
    run->finish(InstallerUSBResult::stopped());
    live.program.settle();
    live.finish();
}

// The two places that open the sheet, each with the object name of its own opening control.
INSTANTIATE_TEST_SUITE_P(Hosts, SheetFollowsItsCreation,
                         ::testing::Values(SheetCase{"preparation_pane", AppSection::Preparation,
                                                     PreparationArea::Installation, "installer-usb-assistant"},
                                           SheetCase{"installer_usb_page", AppSection::InstallerUSB, std::nullopt,
                                                     "usb-workspace-choose"}),
                         [](const ::testing::TestParamInfo<SheetCase> &row) { return std::string(row.param.name); });

} // namespace
} // namespace corbelan::testing

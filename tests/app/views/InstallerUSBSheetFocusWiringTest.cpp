// The installer-USB sheet made from the keyboard alone, through the composed program, over the
// Preparation pane and over the Installer USB page: the drive picked, the erase acknowledged and
// "Erase & Create" pressed with Space, then every stage of the creation to its result. Wherever a
// stage shows a control, the focus is on a control of the sheet, the one the stage is about
// ("Stop…" while creating, the button Return presses at the end); where it shows none, the sheet
// holds the focus until the next stage offers one. The sheet's content scrolls only to show the
// focused control.

#include "app/views/InstallerUSBSheetProgram.h"
#include "app/views/LiveWork.h"

#include "design/InteractiveControl.h"
#include "models/InstallerUSBFlow.h"
#include "models/NavigationState.h"
#include "models/PreflightModel.h"
#include "views/usb/InstallerUSBSheet.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace corbelan::testing {
namespace {

using Stage = InstallerUSBGuide::Stage;

// How the creation ends: Apple's tool writes the installer (with the recovery kit added after it,
// or with the kit turned off in the chooser), or it reports a failure.
enum class Ending { CreatedWithKit, CreatedWithoutKit, Failed };

struct FocusCase
{
    const char *name;
    AppSection section;
    std::optional<PreparationArea> area;
    const char *choose; // the control that opens the sheet there
    Ending ending;
};

void PrintTo(const FocusCase &c, std::ostream *out)
{
    *out << c.name;
}

std::string nameOf(const QWidget *widget)
{
    return widget ? widget->objectName().toStdString() + " (" + widget->metaObject()->className() + ")"
                  : std::string("nothing");
}

std::string stageName(Stage stage)
{
    switch (stage) {
    case Stage::Choose:
        return "choose";
    case Stage::Checking:
        return "checking";
    case Stage::Authorizing:
        return "authorizing";
    case Stage::Creating:
        return "creating";
    case Stage::Verifying:
        return "verifying";
    case Stage::AddingKit:
        return "addingKit";
    case Stage::Finished:
        return "finished";
    case Stage::Terminal:
        return "terminal";
    }
    return "?";
}

// The sheet over the program's main window, driven from the keyboard.
class KeyboardSheet
{
public:
    KeyboardSheet(LiveProgram &live, InstallerUSBSheet *sheet)
        : m_live(live)
        , m_sheet(sheet)
    {
    }

    [[nodiscard]] InstallerUSBSheet *sheet() const { return m_sheet; }
    [[nodiscard]] Stage stage() const { return m_live.program.preflight().installerUSBGuide()->stage; }
    [[nodiscard]] static QWidget *focused() { return QApplication::focusWidget(); }

    // A control of the sheet the person can act on: not the sheet, nor a block of it.
    [[nodiscard]] bool isControl(const QWidget *widget) const
    {
        return m_sheet && widget && widget != m_sheet && m_sheet->isAncestorOf(widget)
               && qobject_cast<const InteractiveControl *>(widget) && widget->isEnabled()
               && widget->isVisibleTo(m_sheet) && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
    }
    // How many controls the sheet shows now.
    [[nodiscard]] int controlsShown() const
    {
        int count = 0;
        for (const QWidget *widget : m_sheet->findChildren<QWidget *>())
            count += isControl(widget) ? 1 : 0;
        return count;
    }
    // The focus rests in the sheet's window: on the sheet or inside it.
    [[nodiscard]] bool focusInSheet() const
    {
        QWidget *focus = focused();
        return m_sheet && focus && (focus == m_sheet || m_sheet->isAncestorOf(focus));
    }

    // One key on the focused control, as the window delivers it.
    void key(Qt::Key key) const
    {
        QWidget *focus = focused();
        ASSERT_TRUE(focusInSheet()) << "the key would go to " << nameOf(focus);
        QTest::keyClick(focus, key);
        ProgramUnderTest::turn();
    }

    // Moves the focus with Tab until it reaches `name`; false when a round of the sheet's controls
    // never reaches it.
    [[nodiscard]] bool tabTo(const char *name) const
    {
        for (int press = 0; press < 40; ++press) {
            if (focused() && focused()->objectName() == QLatin1String(name))
                return true;
            if (!focusInSheet())
                return false;
            QTest::keyClick(focused(), Qt::Key_Tab);
        }
        return focused() && focused()->objectName() == QLatin1String(name);
    }

    [[nodiscard]] QScrollArea *content() const
    {
        return m_sheet ? m_sheet->findChild<QScrollArea *>(QStringLiteral("usb-guide-content")) : nullptr;
    }
    [[nodiscard]] int scroll() const { return content()->verticalScrollBar()->value(); }
    // Whether `widget`, inside the content, is shown whole with the content scrolled to `at`.
    [[nodiscard]] bool inViewAt(const QWidget *widget, int at) const
    {
        QScrollArea *area = content();
        const int top = widget->mapTo(area->viewport(), QPoint(0, 0)).y() + scroll() - at;
        return top >= 0 && top + widget->height() <= area->viewport()->height();
    }

    // Checks the focus and the content's place after a move to a stage, once the redraws posted
    // for it and the focus settled after their layout have run: a control of the sheet has the
    // focus (`expected` when given) wherever the stage shows one, else the sheet holds it; the
    // content scrolled only as far as shows the focused control.
    void expectFocus(const std::string &when, int scrollBefore, const char *expected = nullptr) const
    {
        for (int turn = 0; turn < kDrawTurns; ++turn)
            ProgramUnderTest::turn();
        ASSERT_TRUE(m_sheet) << when << ": the sheet went";
        ASSERT_EQ(openSheet(*m_live.window()), m_sheet.data()) << when << ": another sheet shows";
        QWidget *focus = focused();
        if (controlsShown() == 0) {
            EXPECT_TRUE(focusInSheet()) << when << ": with no control shown the focus went to " << nameOf(focus);
        } else {
            EXPECT_TRUE(isControl(focus)) << when << ": the focus is on " << nameOf(focus);
            if (expected)
                EXPECT_EQ(focus ? focus->objectName().toStdString() : std::string(), expected)
                    << when << ": the focus is on " << nameOf(focus);
        }
        QScrollArea *area = content();
        const int after = scroll();
        const bool inContent = focus && area->widget() && area->widget()->isAncestorOf(focus);
        if (inContent)
            EXPECT_TRUE(inViewAt(focus, after)) << when << ": the focused " << nameOf(focus) << " is out of view";
        // Content that got shorter below its end cannot stay where it was.
        QScrollBar *bar = area->verticalScrollBar();
        if (after == scrollBefore || (after == bar->maximum() && scrollBefore > bar->maximum()))
            return;
        EXPECT_TRUE(inContent && !inViewAt(focus, scrollBefore))
            << when << ": the content moved from " << scrollBefore << " to " << after << " px although the focused "
            << nameOf(focus) << " was in view or outside it";
    }

private:
    // Turns of the event loop a redraw and the focus it settles take: the posted redraw, then the
    // settling once the new content is laid out.
    static constexpr int kDrawTurns = 4;

    LiveProgram &m_live;
    QPointer<InstallerUSBSheet> m_sheet;
};

class SheetFromTheKeyboard : public ::testing::TestWithParam<FocusCase>
{
};

TEST_P(SheetFromTheKeyboard, KeepsTheFocusOnItsControlsThroughEveryStage)
{
    const FocusCase &c = GetParam();
    InstallerUSBStandIns standIns;
    // Enough drives that the chooser scrolls in the sheet.
    standIns.spareSticks = 6;
    LiveProgram live(LiveProgram::Drives::TwoSticks, standIns.adjust());
    // Kit jobs run as soon as they are asked for.
    live.work.clock.release();
    live.window()->resize(1000, 900);
    live.show(c.section, c.area);
    PreflightModel &preflight = live.program.preflight();

    auto *opener = live.shown(QString::fromLatin1(c.choose));
    ASSERT_TRUE(opener && opener->isEnabled()) << "nothing offers to choose a USB here";
    opener->setFocus(Qt::TabFocusReason);
    QTest::keyClick(opener, Qt::Key_Space);
    live.program.settle();
    const QPointer<InstallerUSBSheet> shown = openSheet(*live.window());
    ASSERT_NE(shown, nullptr) << "no installer-USB sheet opened";
    // The sheet's window takes the keyboard, as the window manager gives it.
    QApplication::setActiveWindow(shown);
    ProgramUnderTest::turn();
    const KeyboardSheet sheet(live, shown);
    ASSERT_TRUE(sheet.focusInSheet()) << "the sheet opened with the focus on " << nameOf(KeyboardSheet::focused());

    // The chooser, from the keyboard: the drive, the kit where the row turns it off, the
    // acknowledgement, then "Erase & Create".
    ASSERT_TRUE(sheet.tabTo("usb-guide-drive-0")) << "Tab never reached the first drive";
    ASSERT_NO_FATAL_FAILURE(sheet.key(Qt::Key_Space));
    live.program.settle();
    ASSERT_TRUE(preflight.installerUSBGuide()->choice()) << "Space picked no drive";
    if (c.ending == Ending::CreatedWithoutKit) {
        ASSERT_TRUE(sheet.tabTo("usb-guide-include-kit")) << "Tab never reached the kit";
        ASSERT_NO_FATAL_FAILURE(sheet.key(Qt::Key_Space));
        live.program.settle();
        ASSERT_FALSE(preflight.installerUSBGuide()->includeKit) << "Space left the kit in";
    }
    ASSERT_TRUE(sheet.tabTo("usb-guide-acknowledge")) << "Tab never reached the acknowledgement";
    ASSERT_NO_FATAL_FAILURE(sheet.key(Qt::Key_Space));
    live.program.settle();
    ASSERT_TRUE(preflight.installerUSBGuide()->acknowledged) << "Space ticked no acknowledgement";
    ASSERT_TRUE(sheet.tabTo("usb-guide-continue")) << "Tab never reached Erase & Create";

    // Space on "Erase & Create": the checks before erasing run while it reads "Checking the drive…".
    int before = sheet.scroll();
    ASSERT_NO_FATAL_FAILURE(sheet.key(Qt::Key_Space));
    ASSERT_EQ(sheet.stage(), Stage::Checking) << "Space did not start the checks";
    sheet.expectFocus("checking", before);

    // The checks pass; macOS asks for the password and the sheet shows no control.
    before = sheet.scroll();
    live.program.settle();
    const std::shared_ptr<FixtureInstallerUSBRun> run = standIns.runs->last();
    ASSERT_TRUE(run && run->started()) << "no creation started: "
                                       << preflight.installerUSBGuide()->message.value_or(QString()).toStdString();
    ASSERT_EQ(sheet.stage(), Stage::Authorizing);
    EXPECT_EQ(sheet.controlsShown(), 0) << "authorizing shows a control";
    sheet.expectFocus("authorizing", before);

    // Authorised: Apple's tool copies and "Stop…" is the stage's control.
    InstallerUSBProgress progress = authorizeCopying(*run, 5);
    before = sheet.scroll();
    live.program.timers->advance(InstallerUSBFlow::kTick);
    live.program.settle();
    ASSERT_EQ(sheet.stage(), Stage::Creating);
    sheet.expectFocus("creating", before, "usb-guide-stop");
    // Steps shown in place leave it there.
    for (const int step : {40, 80}) {
        progress.percent = step;
        run->setProgress(progress);
        before = sheet.scroll();
        live.program.timers->advance(InstallerUSBFlow::kTick);
        live.program.settle();
        sheet.expectFocus("creating at " + std::to_string(step) + "%", before, "usb-guide-stop");
    }

    if (c.ending == Ending::Failed) {
        before = sheet.scroll();
        run->finish(InstallerUSBResult::failed(QStringLiteral("The disk could not be erased.")));
        live.program.settle();
        ASSERT_EQ(sheet.stage(), Stage::Finished);
        ASSERT_EQ(preflight.installerUSBGuide()->outcome->kind, InstallerUSBGuide::Outcome::Kind::Failed);
        ASSERT_NE(child<InteractiveControl>(sheet.sheet(), "usb-guide-cancel"), nullptr) << "no Close";
        sheet.expectFocus("failed", before, "usb-guide-again");
        live.finish();
        return;
    }

    // Apple's tool wrote the installer; the program reads the USB back while the sheet shows no
    // control.
    const QString target = preflight.installerUSBGuide()->config.targetName;
    standIns.installerWritten(target);
    before = sheet.scroll();
    run->finish(InstallerUSBResult::created(QStringLiteral("/Volumes/Install macOS ") + target));
    ASSERT_TRUE(ProgramUnderTest::turnUntil([&sheet] { return sheet.stage() != Stage::Creating; }));
    ASSERT_EQ(sheet.stage(), Stage::Verifying);
    EXPECT_EQ(sheet.controlsShown(), 0) << "verifying shows a control";
    sheet.expectFocus("verifying", before);

    // The read-back, one round of jobs: the kit is copied next where the guide includes it.
    before = sheet.scroll();
    live.program.app.setup.runJobs();
    ProgramUnderTest::turn();
    ProgramUnderTest::turn();
    if (c.ending == Ending::CreatedWithKit) {
        ASSERT_EQ(sheet.stage(), Stage::AddingKit) << "the kit was not copied: " << stageName(sheet.stage()) << ", "
                                                   << preflight.installerUSBGuide()->kit.text.toStdString();
        EXPECT_EQ(sheet.controlsShown(), 0) << "addingKit shows a control";
        sheet.expectFocus("addingKit", before);
        before = sheet.scroll();
    }
    live.program.settle();
    ASSERT_EQ(sheet.stage(), Stage::Finished);
    const std::optional<InstallerUSBGuide> &guide = preflight.installerUSBGuide();
    ASSERT_EQ(guide->outcome, InstallerUSBGuide::Outcome::created(true));
    // Return presses the OCLP button where the plan needs OpenCore, else "Done".
    const char *primary = "usb-guide-done";
    if (guide->config.needsOpenCore)
        primary = child<InteractiveControl>(sheet.sheet(), "usb-guide-open-oclp") ? "usb-guide-open-oclp"
                                                                                  : "usb-guide-get-oclp";
    sheet.expectFocus("created", before, primary);
    live.finish();
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, SheetFromTheKeyboard,
    ::testing::Values(FocusCase{"preparation_pane_created_with_kit", AppSection::Preparation,
                                PreparationArea::Installation, "installer-usb-assistant", Ending::CreatedWithKit},
                      FocusCase{"preparation_pane_created_without_kit", AppSection::Preparation,
                                PreparationArea::Installation, "installer-usb-assistant", Ending::CreatedWithoutKit},
                      FocusCase{"preparation_pane_failed", AppSection::Preparation, PreparationArea::Installation,
                                "installer-usb-assistant", Ending::Failed},
                      FocusCase{"installer_usb_page_created_with_kit", AppSection::InstallerUSB, std::nullopt,
                                "usb-workspace-choose", Ending::CreatedWithKit},
                      FocusCase{"installer_usb_page_created_without_kit", AppSection::InstallerUSB, std::nullopt,
                                "usb-workspace-choose", Ending::CreatedWithoutKit},
                      FocusCase{"installer_usb_page_failed", AppSection::InstallerUSB, std::nullopt,
                                "usb-workspace-choose", Ending::Failed}),
    [](const ::testing::TestParamInfo<FocusCase> &row) { return std::string(row.param.name); });

} // namespace
} // namespace corbelan::testing

// Work that runs for a while moves its progress in place: a package download from a server on
// 127.0.0.1, the program's own kit job, Apple's installer download. The page around the progress
// is not drawn again, so what the person set on it stays: the drive picked in the USB panel, the
// disclosures opened, the focused control and the scroll position.

#include "app/LayoutChecks.h"
#include "app/views/LiveWork.h"

#include "design/DisclosureButton.h"
#include "design/InteractiveControl.h"
#include "models/NavigationState.h"
#include "models/PlannerModel.h"
#include "models/PreflightModel.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"
#include "views/common/PreflightWidgets.h"
#include "views/downloads/DownloadsView.h"
#include "views/downloads/RecoveryUSBPanel.h"
#include "views/preparation/PatcherCard.h"
#include "views/preparation/PreparationPane.h"
#include "views/usb/InstallerUSBScreen.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <memory>

namespace corbelan::testing {
namespace {

// What became of a page while work ran: widgets deleted and focus given anew since it was made.
class PageWatch final : public QObject
{
public:
    explicit PageWatch(QWidget &page)
        : m_page(&page)
        , m_focused(QApplication::focusWidget())
    {
        for (QWidget *widget : page.findChildren<QWidget *>())
            m_widgets << widget;
        qApp->installEventFilter(this);
    }
    ~PageWatch() override { qApp->removeEventFilter(this); }

    [[nodiscard]] qsizetype deleted() const
    {
        return std::count_if(m_widgets.cbegin(), m_widgets.cend(), [](const QPointer<QWidget> &w) { return !w; });
    }
    [[nodiscard]] int focusIns() const { return m_focusIns; }
    [[nodiscard]] QWidget *focused() const { return m_focused; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn && watched->isWidgetType() && m_page
            && m_page->isAncestorOf(static_cast<QWidget *>(watched)))
            ++m_focusIns;
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_focused;
    QList<QPointer<QWidget>> m_widgets;
    int m_focusIns = 0;
};

// What the person set on the page, checked after each step of the work.
struct HeldState
{
    QPointer<QWidget> focused;
    int scroll = 0;
    QPointer<RecoveryUSBPanel> panel;
    std::optional<QString> drive;
    QStringList openDisclosures;
};

QStringList openDisclosures(QWidget &page)
{
    QStringList open;
    for (const DisclosureButton *disclosure : page.findChildren<DisclosureButton *>()) {
        if (disclosure->isExpanded() && disclosure->isVisibleTo(&page))
            open << disclosure->objectName();
    }
    open.sort();
    return open;
}

HeldState hold(QWidget &page, QAbstractScrollArea &scroll)
{
    HeldState held;
    held.focused = QApplication::focusWidget();
    held.scroll = scroll.verticalScrollBar()->value();
    held.panel = page.findChild<RecoveryUSBPanel *>();
    if (held.panel)
        held.drive = held.panel->selectedDrive();
    held.openDisclosures = openDisclosures(page);
    return held;
}

void expectHeld(const HeldState &held, QWidget &page, QAbstractScrollArea &scroll, const PageWatch &watch,
                const std::string &when)
{
    EXPECT_EQ(watch.deleted(), 0) << when << ": widgets of the page were deleted";
    EXPECT_EQ(watch.focusIns(), 0) << when << ": focus was given again";
    EXPECT_EQ(QApplication::focusWidget(), held.focused.data()) << when;
    EXPECT_EQ(scroll.verticalScrollBar()->value(), held.scroll) << when;
    if (held.panel) {
        EXPECT_EQ(page.findChild<RecoveryUSBPanel *>(), held.panel.data()) << when;
        EXPECT_EQ(held.panel->selectedDrive(), held.drive) << when;
    }
    EXPECT_EQ(openDisclosures(page), held.openDisclosures) << when;
}

// Scrolls to the middle of the page and focuses `control`.
void setUpPage(QAbstractScrollArea &scroll, QWidget *control)
{
    ASSERT_NE(control, nullptr);
    control->setFocus(Qt::OtherFocusReason);
    ProgramUnderTest::turn();
    ASSERT_EQ(QApplication::focusWidget(), control);
    QScrollBar *bar = scroll.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the page must scroll for the test to mean anything";
    bar->setValue(bar->maximum() / 2);
    ProgramUnderTest::turn();
}

enum class Work { Download, KitJob };

struct PaneCase
{
    const char *name;
    PreparationArea area;
    Work work;
};

void PrintTo(const PaneCase &c, std::ostream *out)
{
    *out << c.name;
}

class PreparationLiveProgress : public ::testing::TestWithParam<PaneCase>
{
};

// The recovery area with the USB panel, and the installation area with two disclosures open: the
// same page, the same drive picked with its Technical Details open, the same focus and scroll
// through several steps of the work, while the work's progress moves on the page.
TEST_P(PreparationLiveProgress, StepsOfWorkKeepWhatThePersonSet)
{
    const PaneCase &c = GetParam();
    LiveProgram live;
    const bool recovery = c.area == PreparationArea::Recovery;
    live.show(AppSection::Preparation, c.area);
    auto *pane = live.window()->findChild<PreparationPane *>();
    ASSERT_NE(pane, nullptr);
    auto *scroll = pane->findChild<QAbstractScrollArea *>(QStringLiteral("preparation"));
    ASSERT_NE(scroll, nullptr);

    if (recovery) {
        // Pick the second stick and open its details before the work starts: starting it keeps both.
        ASSERT_TRUE(live.pickSecondStick());
    } else {
        ASSERT_TRUE(live.press(QStringLiteral("installation-status-details")));
        ASSERT_TRUE(live.press(QStringLiteral("installation-recovery-details")));
        live.program.settle();
    }
    const QPointer<RecoveryUSBPanel> panel = pane->findChild<RecoveryUSBPanel *>();
    if (recovery) {
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->selectedDrive(), QStringLiteral("disk5"));
    }

    if (c.work == Work::Download) {
        ASSERT_TRUE(
            live.press(recovery ? QStringLiteral("recovery-download-oclp") : QStringLiteral("installation-get-oclp")));
        ASSERT_TRUE(live.downloadStep());
    } else {
        if (!recovery)
            live.show(AppSection::Preparation, PreparationArea::Recovery);
        ASSERT_TRUE(live.press(QStringLiteral("planner-kit")));
        live.runKitJob();
        ASSERT_TRUE(live.kitStep());
        if (!recovery)
            live.show(AppSection::Preparation, c.area);
    }
    live.program.settle();
    layOut(*live.window());
    if (recovery) {
        EXPECT_EQ(pane->findChild<RecoveryUSBPanel *>(), panel.data()) << "starting the work kept the panel";
        EXPECT_EQ(panel->selectedDrive(), QStringLiteral("disk5")) << "starting the work kept the pick";
    }
    EXPECT_FALSE(openDisclosures(*pane).isEmpty());

    setUpPage(*scroll, live.shown<QWidget>(recovery ? QStringLiteral("planner-export")
                                                    : QStringLiteral("installation-share-plan")));
    const HeldState held = hold(*pane, *scroll);
    const PageWatch watch(*pane);
    const QString line =
        c.work == Work::Download ? QStringLiteral("patcher-status") : QStringLiteral("kit-folder-phase");
    QStringList lines;
    for (int step = 1; step <= 3; ++step) {
        ASSERT_TRUE(c.work == Work::Download ? live.downloadStep() : live.kitStep()) << "step " << step;
        ProgramUnderTest::turn();
        if (c.work == Work::KitJob && !live.program.preflight().kitOperation()->isRunning())
            break;
        expectHeld(held, *pane, *scroll, watch, "step " + std::to_string(step));
        auto *shownLine = live.shown<QLabel>(line);
        ASSERT_NE(shownLine, nullptr) << "step " << step;
        lines << shownLine->text();
    }
    lines.removeDuplicates();
    EXPECT_GE(lines.size(), 2) << "the progress line moved in place: "
                               << lines.join(QStringLiteral(" | ")).toStdString();
    live.finish();
}

INSTANTIATE_TEST_SUITE_P(
    AreasAndWork, PreparationLiveProgress,
    ::testing::Values(PaneCase{"recovery_download", PreparationArea::Recovery, Work::Download},
                      PaneCase{"recovery_kit_job", PreparationArea::Recovery, Work::KitJob},
                      PaneCase{"installation_download", PreparationArea::Installation, Work::Download},
                      PaneCase{"installation_kit_job", PreparationArea::Installation, Work::KitJob}),
    [](const ::testing::TestParamInfo<PaneCase> &row) { return std::string(row.param.name); });

// The Downloads page and the Installer USB page through a package download and Apple's installer
// download: nothing of the page is made again, focus and scroll stay.
struct PageCase
{
    const char *name;
    AppSection section;
    bool apple;
};

void PrintTo(const PageCase &c, std::ostream *out)
{
    *out << c.name;
}

class PageLiveProgress : public ::testing::TestWithParam<PageCase>
{
};

TEST_P(PageLiveProgress, StepsOfWorkKeepWhatThePersonSet)
{
    const PageCase &c = GetParam();
    LiveProgram live;
    // Short enough for either page to scroll.
    live.window()->resize(1000, 520);
    live.show(c.section);
    QWidget *page = c.section == AppSection::Downloads
                        ? static_cast<QWidget *>(live.window()->findChild<DownloadsView *>())
                        : static_cast<QWidget *>(live.window()->findChild<InstallerUSBScreen *>());
    ASSERT_NE(page, nullptr);
    auto *scroll = c.section == AppSection::Downloads ? qobject_cast<QAbstractScrollArea *>(page)
                                                      : page->findChild<QAbstractScrollArea *>();
    ASSERT_NE(scroll, nullptr);

    if (c.apple) {
        ASSERT_TRUE(
            ProgramUnderTest::turnUntil([&live] { return live.program.preflight().appleInstallers().has_value(); }));
        const QList<AppleFullInstaller> listed = *live.program.preflight().appleInstallers();
        ASSERT_FALSE(listed.isEmpty());
        live.program.preflight().fetchAppleInstaller(listed.first());
        live.work.appleStep();
        ASSERT_TRUE(ProgramUnderTest::turnUntil(
            [&live] { return live.program.preflight().appleFetchStatus().percent.has_value(); }));
    } else {
        live.program.preflight().startDownload(*reviewedPatcherOffer(live.program.model()));
        ASSERT_TRUE(live.downloadStep());
    }
    live.program.settle();
    layOut(*live.window());

    // A control that stays whatever the download does: the page's own rescan, or the first
    // button the Downloads page shows.
    QWidget *control = c.section == AppSection::InstallerUSB
                           ? live.shown<QWidget>(QStringLiteral("usb-rescan-local"))
                           : live.shown<QWidget>(QStringLiteral("downloads-check-releases"));
    setUpPage(*scroll, control);
    const HeldState held = hold(*page, *scroll);
    const PageWatch watch(*page);
    for (int step = 1; step <= 3; ++step) {
        if (c.apple) {
            const std::optional<int> before = live.program.preflight().appleFetchStatus().percent;
            live.work.appleStep();
            ASSERT_TRUE(ProgramUnderTest::turnUntil([&live, before] {
                return live.program.preflight().appleFetchStatus().percent != before;
            })) << "step "
                << step;
        } else {
            ASSERT_TRUE(live.downloadStep()) << "step " << step;
        }
        ProgramUnderTest::turn();
        expectHeld(held, *page, *scroll, watch, "step " + std::to_string(step));
    }
    if (c.apple)
        live.program.preflight().cancelAppleInstallerFetch();
    (void)ProgramUnderTest::turnUntil([&live] { return !live.program.preflight().fetchingAppleInstaller(); });
    live.finish();
}

INSTANTIATE_TEST_SUITE_P(Pages, PageLiveProgress,
                         ::testing::Values(PageCase{"downloads_package", AppSection::Downloads, false},
                                           PageCase{"downloads_apple", AppSection::Downloads, true},
                                           PageCase{"installer_usb_package", AppSection::InstallerUSB, false},
                                           PageCase{"installer_usb_apple", AppSection::InstallerUSB, true}),
                         [](const ::testing::TestParamInfo<PageCase> &row) { return std::string(row.param.name); });

} // namespace
} // namespace corbelan::testing

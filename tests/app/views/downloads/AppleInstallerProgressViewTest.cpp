/*
 * Drives AppleInstallerProgressView by handing it whole State values through setState and looking
 * up the resulting controls by object name. The view's callbacks write to the log in Calls, so a
 * test can compare what was asked for and in which order. The states cover a running download, a
 * failed one, a finished one, a list check and nothing at all. The last test tells updated
 * controls from rebuilt ones by holding them in QPointers.
 */
#include "views/downloads/AppleInstallerProgressView.h"

#include "app/models/PreflightTesting.h"

#include "app/views/ViewTesting.h"
#include "design/DisclosureButton.h"
#include "design/LinkButton.h"
#include "design/NativeButton.h"
#include "views/common/OfficialLinks.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QProgressBar>

namespace corbelan::testing {
namespace {

// The callbacks capture this object's address, so it must stay in place and outlive the view; the
// tests declare it first for that reason.
struct Calls
{
    AppleInstallerProgressView::Actions actions()
    {
        return {[this] { log << "stop"; }, [this] { log << "check"; },
                [this](const QString &address) { log << address; }};
    }
    QStringList log;
};

// Gives null when no descendant has both the name and the type, which the tests use to prove that
// a control is gone.
template <typename Widget = QWidget> Widget *find(const QWidget &root, const QString &name)
{
    return root.findChild<Widget *>(name);
}

// Leaves the message unset, so a test that wants one in place of the stage's title adds it
// afterwards.
AppleInstallerProgressView::State downloading(AppleInstallerDownloadStatus::Phase phase, std::optional<int> percent)
{
    AppleInstallerProgressView::State state;
    state.fetching = true;
    state.status.phase = phase;
    state.status.percent = percent;
    return state;
}

TEST(AppleInstallerProgressView, ADownloadShowsItsStageBarAndStop)
{
    Calls calls;
    IdleController live;
    AppleInstallerProgressView view(live, calls.actions(), true);
    EXPECT_EQ(view.objectName(), QStringLiteral("installer-download-status"));

    view.setState(downloading(AppleInstallerDownloadStatus::Phase::Downloading, 0));
    auto *bar = find<QProgressBar>(view, "installer-fetch-progress");
    ASSERT_NE(bar, nullptr);
    // Zero is a known percentage, not a missing one: the view shows the bar at 0 and not the
    // installer-fetch-active control.
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(bar->accessibleDescription(), QStringLiteral("0 percent"));
    EXPECT_EQ(find(view, "installer-fetch-active"), nullptr);
    find<NativeButton>(view, "installer-fetch-cancel")->activate();
    EXPECT_EQ(calls.log, QStringList{"stop"});

    // The percentage of 80 gets no bar in this stage. The waiting flag alone does not cause that:
    // LiveValuesUpdateInPlace sets it while downloading and still finds a bar.
    AppleInstallerProgressView::State assembling = downloading(AppleInstallerDownloadStatus::Phase::Processing, 80);
    assembling.message = QStringLiteral("Stopping Apple’s download request…");
    assembling.status.waiting = true;
    view.setState(assembling);
    EXPECT_EQ(find(view, "installer-fetch-progress"), nullptr);
    // The message replaces the title, never the bar's spoken stage.
    EXPECT_EQ(find<QLabel>(view, "installer-fetch-preparing")->text(), *assembling.message);
    EXPECT_EQ(find(view, "installer-fetch-active")->accessibleName(), QStringLiteral("Assembling macOS installer…"));
    EXPECT_TRUE(
        find<QLabel>(view, "installer-fetch-elapsed")->text().endsWith("Progress reported by Apple for this stage."));
}

TEST(AppleInstallerProgressView, AFailedDownloadOffersTheListAndTheGuides)
{
    Calls calls;
    IdleController live;
    AppleInstallerProgressView view(live, calls.actions(), true);
    AppleInstallerProgressView::State failed;
    failed.message = QStringLiteral("Apple’s download didn’t finish.");
    failed.failed = true;
    failed.diagnostic = QStringLiteral("softwareupdate: no such installer");
    failed.catalogError = QStringLiteral("Software Update isn’t available on this system.");
    view.setState(failed);
    EXPECT_EQ(find<QLabel>(view, "installer-fetch-status")->text(), *failed.message);
    // The list's error appears because the view was built with true as its last argument;
    // WithNothingToShowTheBlockIsEmpty passes false and does not get it.
    EXPECT_NE(find(view, "installer-apple-error"), nullptr);
    find<LinkButton>(view, "installer-fetch-retry")->activate();
    find<LinkButton>(view, "installer-fetch-apple-guide")->activate();
    find<LinkButton>(view, "installer-fetch-alternative")->activate();
    EXPECT_EQ(calls.log, (QStringList{"check", OfficialLinks::appleDownload, OfficialLinks::oclpInstaller}));

    // Expanded diagnostics stay expanded across redraws.
    find<DisclosureButton>(view, "installer-fetch-diagnostics")->activate();
    // Lets the opened disclosure take effect before the same state is set again.
    deliver();
    view.setState(failed);
    EXPECT_TRUE(view.detailsExpanded());
    EXPECT_NE(find(view, "installer-fetch-diagnostics-text"), nullptr);

    // Once an installer was fetched the list's old error is not repeated.
    AppleInstallerProgressView::State fetched;
    // The old list error is passed in again on purpose: with fetchedVersion set, the view has to
    // leave it out by itself.
    fetched.message = QStringLiteral("macOS Sequoia 15.3 is in Applications.");
    fetched.fetchedVersion = QStringLiteral("15.3");
    fetched.catalogError = failed.catalogError;
    view.setState(fetched);
    EXPECT_EQ(find(view, "installer-apple-error"), nullptr);
    EXPECT_EQ(find(view, "installer-fetch-retry"), nullptr);
    EXPECT_EQ(find(view, "installer-fetch-diagnostics"), nullptr);
}

TEST(AppleInstallerProgressView, WithNothingToShowTheBlockIsEmpty)
{
    Calls calls;
    IdleController live;
    AppleInstallerProgressView view(live, calls.actions(), false);
    AppleInstallerProgressView::State idle;
    idle.catalogError = QStringLiteral("Software Update isn’t available on this system.");
    view.setState(idle);
    // The page shows the list's error itself; the block has nothing and takes no room.
    EXPECT_TRUE(view.isHidden());
    EXPECT_EQ(find(view, "installer-apple-error"), nullptr);
    // The same state with a running list check is enough to bring the hidden block back.
    idle.checkingList = true;
    view.setState(idle);
    EXPECT_FALSE(view.isHidden());
    EXPECT_NE(find(view, "installer-catalog-loading"), nullptr);
}

// A running download's percent and elapsed time update the labels and the bar it has; only a
// change of what the block holds (the stall note) builds its controls anew.
TEST(AppleInstallerProgressView, LiveValuesUpdateInPlace)
{
    Calls calls;
    IdleController live;
    AppleInstallerProgressView view(live, calls.actions(), true);
    AppleInstallerProgressView::State state = downloading(AppleInstallerDownloadStatus::Phase::Downloading, 10);
    state.status.elapsed = 5;
    view.setState(state);
    // A QPointer turns null when its widget is destroyed, so it tells a kept control from a new
    // one of the same name.
    const QPointer<QProgressBar> bar = find<QProgressBar>(view, "installer-fetch-progress");
    const QPointer<QWidget> stop = find(view, "installer-fetch-cancel");
    // Kept as text, because the label itself is updated in place and would later read the new
    // time.
    const QString elapsedBefore = find<QLabel>(view, "installer-fetch-elapsed")->text();
    ASSERT_FALSE(bar.isNull());

    state.status.percent = 40;
    state.status.elapsed = 65;
    view.setState(state);
    deliver();
    // Widgets given to deleteLater live until this event is delivered. Without it a replaced bar
    // would still exist, and the check below would pass wrongly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(bar.isNull());
    EXPECT_EQ(find<QProgressBar>(view, "installer-fetch-progress"), bar.data());
    EXPECT_EQ(find(view, "installer-fetch-cancel"), stop.data());
    EXPECT_EQ(bar->accessibleDescription(), QStringLiteral("40 percent"));
    EXPECT_EQ(find<QLabel>(view, "installer-fetch-percent")->text(), QStringLiteral("40%"));
    EXPECT_NE(find<QLabel>(view, "installer-fetch-elapsed")->text(), elapsedBefore);

    // The percentage stays at 40; only the waiting flag differs, so the rebuild that follows comes
    // from it.
    state.status.waiting = true;
    view.setState(state);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(bar.isNull());
    EXPECT_NE(find(view, "installer-fetch-progress"), nullptr);
}

} // namespace
} // namespace corbelan::testing

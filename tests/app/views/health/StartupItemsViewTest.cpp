/*
 * Drives the startup items page through a health model whose background work waits on an executor,
 * and reads the result back from the page's widgets by object name. A test puts items in the
 * harness, chooses the Startup tab to start a scan, runs the executor and turns the event loop;
 * only then does the page hold the outcome. Harness, page and the list of revealed paths are
 * shared by all steps of one test, so their order matters. The table at the end takes the same
 * path through the whole health screen instead of the page alone.
 */
#include "views/health/StartupItemsView.h"

#include "app/LayoutChecks.h"
#include "app/views/health/HealthModelHarness.h"
#include "app/views/health/HealthViewTesting.h"
#include "app/views/health/StartupItemsTree.h"
#include "design/Callout.h"
#include "design/NativeButton.h"
#include "design/NativeCheckbox.h"
#include "design/QuietButton.h"
#include "design/SectionHeading.h"
#include "design/StatusChip.h"
#include "design/ThemedLabel.h"
#include "platform/SystemNames.h"

#include "design/InteractiveControl.h"
#include "design/SegmentedControl.h"
#include "testing/FixtureCodeSignatureChecking.h"
#include "views/common/ScreenBinding.h"
#include "views/health/HealthView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSignalSpy>

#include <functional>

#include <QScrollBar>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

// The page is redrawn on a later turn of the event loop, so this belongs between a change in the
// model and a look at the widgets.
void settle()
{
    turnEventLoop();
}

// Gives the first descendant with that type and name, or null when there is none, which is how the
// tests check that something is absent. Callers that use the result directly fail hard if the
// widget is missing.
template <typename T = QWidget> T *find(const QWidget &root, const QString &name)
{
    return root.findChild<T *>(name);
}

// The labels come in the order of the widget tree, so comparing the list with an expected one
// checks the order of the rows as well as their words.
QStringList texts(const QWidget &root, const QString &name)
{
    QStringList found;
    for (const auto *label : root.findChildren<ThemedLabel *>(name))
        found << label->text();
    return found;
}

// Reads the accessible names of the summary's direct children only, so widgets nested in a figure
// add nothing of their own. The summary is not checked for null: it exists only once a scan has
// ended.
QString summaryText(const QWidget &page)
{
    QStringList values;
    for (const QWidget *stat :
         find(page, QStringLiteral("startup-summary"))->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (!stat->accessibleName().isEmpty())
            values << stat->accessibleName();
    return values.join(QStringLiteral("; "));
}

// Each title carries its section's count, as in "All users · 1", so one comparison covers which
// sections exist, their order and their sizes.
QStringList headings(const QWidget &page)
{
    QStringList found;
    for (const auto *heading : page.findChildren<SectionHeading *>())
        found << heading->titleLabel()->text();
    return found;
}

// The page is built before any scan was asked for, so a test begins with the page in its reading
// state.
class StartupItemsViewTest : public ::testing::Test
{
protected:
    // Chooses the tab, which scans, and lets the scan finish.
    void scan(QList<StartupItem> items)
    {
        // The items go in first, because choosing the tab already starts the scan; the scan then
        // stays pending until runAll().
        harness.startupItems = std::move(items);
        harness.health->setTab(HealthTab::Startup);
        harness.executor->runAll();
        settle();
    }

    // The order of these members counts: the page takes references to the model and the links and
    // its callback writes to the list, so it is declared last and destroyed first.
    HealthModelHarness harness;
    FakeLinkHost system;
    // Holds the paths in the order in which the buttons asked for them.
    QStringList revealed;
    StartupItemsView page{*harness.health, system.links(), [this](const QString &path) -> std::optional<QString> {
                              revealed << path;
                              return std::nullopt;
                          }};
};

// Follows the page from its reading state through a pending scan to the result, with the Refresh
// button off only in between.
TEST_F(StartupItemsViewTest, ReadsThenShowsTheScanAndRefreshesOnlyWhenIdle)
{
    EXPECT_NE(find(page, QStringLiteral("startup-reading")), nullptr);
    EXPECT_EQ(find(page, QStringLiteral("startup-summary")), nullptr);
    auto *refresh = find<NativeButton>(page, QStringLiteral("startup-refresh"));
    ASSERT_NE(refresh, nullptr);
    EXPECT_TRUE(refresh->isEnabled());

    // The scan is now queued but not run, which is the one moment at which Refresh has to be
    // disabled.
    harness.health->setTab(HealthTab::Startup);
    settle();
    EXPECT_FALSE(refresh->isEnabled());
    // Pressing the disabled button must not queue a second scan, so the count of pending jobs
    // stays at one.
    refresh->activate();
    EXPECT_EQ(harness.executor->pending(), 1u);
    harness.executor->runAll();
    settle();
    EXPECT_TRUE(refresh->isEnabled());

    // A scan that found nothing: four zeros, no section or checkbox, the empty sentence.
    EXPECT_EQ(find(page, QStringLiteral("startup-reading")), nullptr);
    EXPECT_EQ(summaryText(page), "Items, 0; Running now, 0; Set to stay running, 0; Leftovers, 0");
    EXPECT_TRUE(headings(page).isEmpty());
    EXPECT_EQ(find(page, QStringLiteral("startup-show-apple")), nullptr);
    EXPECT_EQ(texts(page, QStringLiteral("startup-empty")),
              QStringList{"No third-party startup items were found in the standard locations."});
}

// A tree of real files read by the inventory: sections, counts, row titles and chips.
TEST_F(StartupItemsViewTest, ShowsTheItemsOfAFixtureTreeBySection)
{
    StartupItemsTree tree;
    scan(livedInMac(tree));

    // The figures agree with the sections below: 3 + 2 + 3 makes the 8 items.
    EXPECT_EQ(summaryText(page), "Items, 8; Running now, 4; Set to stay running, 4; Leftovers, 2");
    EXPECT_EQ(headings(page), (QStringList{"Your account · 3", "All users · 2", "System-wide · 3"}));
    // Leftovers first, then what runs, then the rest.
    EXPECT_EQ(texts(*find(page, QStringLiteral("startup-section-daemon")), QStringLiteral("startup-item-title")),
              (QStringList{"oldvpn.helper", "TeamViewer · teamviewer_service",
                           "Dortania · opencore-legacy-patcher.auto-patch"}));
    // The first row here is the other of the two leftovers, so it leads its section just as the
    // helper with the missing program leads the daemons.
    EXPECT_EQ(texts(*find(page, QStringLiteral("startup-section-userAgent")), QStringLiteral("startup-item-title")),
              (QStringList{"Spotify · webhelper", "Dropbox · DropboxMacUpdate.agent", "Google · keystone.agent"}));
    // The chips follow the rows, so "Program missing" belongs to the leftover at the top and the
    // two others to the running daemons.
    QStringList chips;
    for (const auto *chip : find(page, QStringLiteral("startup-section-daemon"))->findChildren<StatusChip *>())
        chips << chip->title();
    EXPECT_EQ(chips, (QStringList{"Program missing", "Running now", "Running now"}));
    EXPECT_EQ(find(page, QStringLiteral("startup-empty")), nullptr);
}

// The footnote names the folders the scan really looked in and which of them this system lacks
// (none of the three on a plain Linux system), and each refresh shows and says that it ran.
TEST_F(StartupItemsViewTest, SaysWhatWasCheckedOnThisSystemAndWhenARefreshRan)
{
    StartupItemsTree tree;
    const FixtureCodeSignatureChecking signatures;
    // The inventory looks at the fixture tree but supplies only the list of folders; the items
    // still come from the harness.
    const StartupItemsInventory inventory(tree.home(), tree.root(), signatures);
    // Attached before the first scan, so that the count of zero below covers that scan too.
    const QSignalSpy announcements(harness.health, &HealthModel::announcementRequested);
    // Finds the label anew on each call, so the check does not depend on one label outlasting a
    // redraw.
    const auto note = [this] { return find<ThemedLabel>(page, QStringLiteral("startup-checked"))->text(); };
    const QString folders = QStringLiteral("Checked ") + tree.home() + QStringLiteral("/Library/LaunchAgents, ")
                            + tree.root() + QStringLiteral("/Library/LaunchAgents and ") + tree.root()
                            + QStringLiteral("/Library/LaunchDaemons at ");
    // Reads the harness's clock when called, not when defined, so it gives the new time after the
    // clock is moved.
    const auto at = [this] { return harness.now.toLocalTime().toString(QStringLiteral("HH:mm:ss")); };

    harness.startupFolders = inventory.check({}).folders;
    scan({});
    EXPECT_EQ(note(), folders + at()
                          + QStringLiteral(". None of these folders exists on this system, so it has no items of "
                                           "this kind."));
    EXPECT_EQ(announcements.count(), 0) << "the first scan is the page's own";

    // Adding an agent for the user gives the tree its first folder, so the footnote goes from
    // "none of these" to naming the two that are still missing.
    tree.add(StartupItem::Scope::UserAgent, {QStringLiteral("com.example.agent"), std::nullopt});
    harness.startupFolders = inventory.check({}).folders;
    // The shift of 95 seconds changes the time shown, for instance from 10:00:00 to 10:01:35, so a
    // footnote left over from the first scan would fail.
    harness.now = harness.now.addSecs(95);
    find<NativeButton>(page, QStringLiteral("startup-refresh"))->activate();
    settle();
    // The executor has not run yet, so the footnote must speak of a check under way instead of
    // repeating the old result.
    EXPECT_EQ(note(), QStringLiteral("Checking the startup folders…"));
    harness.executor->runAll();
    settle();
    EXPECT_EQ(note(), folders + at() + QStringLiteral(". Not on this system: ") + tree.root()
                          + QStringLiteral("/Library/LaunchAgents and ") + tree.root()
                          + QStringLiteral("/Library/LaunchDaemons. Apps that open at login are listed in ")
                          + SystemNames::current().loginItemsSettings + QLatin1Char('.'));
    // Exactly one announcement: the refresh the user asked for is spoken, the scan that came with
    // the tab is not.
    ASSERT_EQ(announcements.count(), 1);
    EXPECT_EQ(announcements.at(0).at(0).toString(), QStringLiteral("Startup items checked again."));
}

// An Apple item is left out of the summary whether it is shown or not, and the page counts as
// empty until the checkbox brings the item in.
TEST_F(StartupItemsViewTest, AppleItemsShowOnlyWhenAskedAndNeverCount)
{
    StartupItem appleItem;
    appleItem.label = QStringLiteral("com.apple.example");
    appleItem.scope = StartupItem::Scope::Agent;
    appleItem.plist = QStringLiteral("/Library/LaunchAgents/com.apple.example.plist");
    appleItem.category = StartupItem::Category::Apple;
    // Running on purpose: the zero for "Running now" then shows that the item is left out, not
    // merely idle.
    appleItem.isRunning = true;
    scan({appleItem});

    EXPECT_EQ(summaryText(page), "Items, 0; Running now, 0; Set to stay running, 0; Leftovers, 0");
    EXPECT_TRUE(headings(page).isEmpty());
    EXPECT_EQ(texts(page, QStringLiteral("startup-empty")).size(), 1);
    // Unlike a scan that found nothing at all, this one offers the checkbox, since there is
    // something to show.
    auto *checkbox = find<NativeCheckbox>(page, QStringLiteral("startup-show-apple"));
    ASSERT_NE(checkbox, nullptr);
    EXPECT_FALSE(checkbox->isChecked());

    checkbox->activate();
    settle();
    EXPECT_TRUE(page.showsApple());
    // The section heading counts the rows it holds, so it says 1 while the summary stays at 0.
    EXPECT_EQ(headings(page), QStringList{"All users · 1"});
    EXPECT_EQ(find(page, QStringLiteral("startup-empty")), nullptr);
    EXPECT_EQ(summaryText(page), "Items, 0; Running now, 0; Set to stay running, 0; Leftovers, 0");
    // Looked up again, because the pointer from before the redraw need not be the checkbox now on
    // the page.
    ASSERT_NE(find<NativeCheckbox>(page, QStringLiteral("startup-show-apple")), nullptr);
    EXPECT_TRUE(find<NativeCheckbox>(page, QStringLiteral("startup-show-apple"))->isChecked());
}

// Details open per row and survive a rescan; the buttons reveal the file and the app bundle;
// a leftover offers no app and explains itself.
TEST_F(StartupItemsViewTest, DetailsRevealTheFileAndTheApp)
{
    StartupItemsTree tree;
    scan(livedInMac(tree));
    // A row's button is named after the item's label, so the test can reach a row without knowing
    // its position.
    const QString dropbox = QStringLiteral("startup-details-com.dropbox.DropboxMacUpdate.agent");
    auto *details = find<QuietButton>(page, dropbox);
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->title(), "Details");
    EXPECT_EQ(find(page, QStringLiteral("startup-item-details")), nullptr);
    details->activate();
    settle();
    EXPECT_EQ(find<QuietButton>(page, dropbox)->title(), "Hide Details");

    // Only one row is open here, so these two names are unique on the page and need no search
    // within a row.
    find<NativeButton>(page, QStringLiteral("startup-reveal"))->activate();
    find<NativeButton>(page, QStringLiteral("startup-reveal-app"))->activate();
    // The plist comes first and the app second, in the order of the presses; for the app it is the
    // bundle that is revealed, not the program inside it.
    EXPECT_EQ(revealed, (QStringList{tree.home()
                                         + QStringLiteral("/Library/LaunchAgents/"
                                                          "com.dropbox.DropboxMacUpdate.agent.plist"),
                                     tree.at(QStringLiteral("/Applications/Dropbox.app"))}));

    // A rescan keeps the row open; the leftover's details have no app button but a hint.
    harness.health->scanStartupItems();
    harness.executor->runAll();
    settle();
    find<QuietButton>(page, QStringLiteral("startup-details-com.spotify.webhelper"))->activate();
    settle();
    // Only the leftover's button was pressed since the rescan, so two open details prove that the
    // first row stayed open.
    EXPECT_EQ(page.findChildren<QWidget *>(QStringLiteral("startup-item-details")).size(), 2);
    // The search is narrowed to this row, because a search over the whole page would find the app
    // button of the other open row.
    const auto *spotify =
        find<QuietButton>(page, QStringLiteral("startup-details-com.spotify.webhelper"))->parentWidget();
    EXPECT_EQ(find(*spotify, QStringLiteral("startup-reveal-app")), nullptr);
    EXPECT_NE(find(*spotify, QStringLiteral("startup-reveal")), nullptr);
}

TEST_F(StartupItemsViewTest, TheCalloutSaysWhenTheSettingsCannotOpen)
{
    const auto *callout = find<ThemedLabel>(page, QStringLiteral("startup-readonly"));
    ASSERT_NE(callout, nullptr);
    EXPECT_EQ(callout->text(), "Tessary shows these items but doesn’t switch them off.");
    auto *problem = find<ThemedLabel>(page, QStringLiteral("startup-settings-problem"));
    ASSERT_NE(problem, nullptr);
    // The page has not been shown yet, so isVisible() would be false either way; isHidden() tells
    // whether the label itself was hidden.
    EXPECT_TRUE(problem->isHidden());
    find<NativeButton>(page, QStringLiteral("startup-open-settings"))->activate();
    EXPECT_FALSE(problem->isHidden());
    EXPECT_EQ(problem->text(), "The Login Items settings are part of macOS and can’t be opened on this system.");
    EXPECT_TRUE(system.state->opened.isEmpty());
    // The sentence takes the callout's width and all the lines it needs, however narrow the page.
    for (const int width : {420, 560, 1000}) {
        // The height of 2000 leaves room for the whole page, so that only the width puts the text
        // under pressure.
        page.resize(width, 2000);
        page.show();
        layOut(page);
        EXPECT_GT(problem->width(), find<NativeButton>(page, QStringLiteral("startup-open-settings"))->width())
            << width;
        EXPECT_EQ(clippedLabelTexts(page), "") << width;
    }
}

// A page whose content fits shows no scroll bar; one that does not fit scrolls.
TEST_F(StartupItemsViewTest, AScrollBarShowsOnlyWhenThePageDoesNotFit)
{
    scan({});
    // The same empty page is laid out twice, at a height of 2000 where it fits and at 300 where it
    // does not, so only the height can explain the scroll bar.
    page.resize(1000, 2000);
    page.show();
    layOut(page);
    EXPECT_FALSE(page.verticalScrollBar()->isVisible());
    page.resize(1000, 300);
    layOut(page);
    EXPECT_TRUE(page.verticalScrollBar()->isVisible());
}

// A rescan that changes the rows builds them again; the keyboard focus stays on the row's button.
TEST_F(StartupItemsViewTest, ARescanKeepsTheFocusOnARowsButton)
{
    StartupItemsTree tree;
    scan(livedInMac(tree));
    page.show();
    // Qt gives the keyboard focus only within the active window, so without this the focus checks
    // would have nothing to look at.
    QApplication::setActiveWindow(&page);
    const QString dropbox = QStringLiteral("startup-details-com.dropbox.DropboxMacUpdate.agent");
    find<QuietButton>(page, dropbox)->setFocus();
    ASSERT_EQ(QApplication::focusWidget()->objectName(), dropbox);

    // Turning the running state of each item around makes the rescan bring different rows;
    // identical ones might not be drawn again.
    for (StartupItem &item : harness.startupItems)
        item.isRunning = !item.isRunning;
    // Kept to prove that a redraw took place; without one, the focus would stay put for no reason
    // worth testing.
    const int draws = page.binding()->drawCount();
    harness.health->scanStartupItems();
    harness.executor->runAll();
    settle();
    EXPECT_GT(page.binding()->drawCount(), draws);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), dropbox);
    // The name alone could still match a replaced button, so the focus is also compared with the
    // button the page holds now.
    EXPECT_EQ(QApplication::focusWidget(), find<QuietButton>(page, dropbox));
}

// Each published value of the startup family, changed through the model's own path (choosing the
// tab scans; the scan ends on the executor), shows after a turn of the event loop.
struct StartupWiring
{
    const char *name;
    // Runs when the tab has been chosen and its scan is still pending.
    std::function<void(HealthModelHarness &)> change;
    std::function<QString(const QWidget &)> shown;
    QString expected;
};

// The first row changes nothing, since the pending scan is itself the state to show; the second
// lets the scan end.
const StartupWiring kStartupWiring[] = {
    {"a scan under way in the Refresh button", [](HealthModelHarness &) {},
     [](const QWidget &page) {
         return find<NativeButton>(page, QStringLiteral("startup-refresh"))->isEnabled() ? QStringLiteral("enabled")
                                                                                         : QStringLiteral("disabled");
     },
     "disabled"},
    {"the items found as rows",
     [](HealthModelHarness &h) {
         h.executor->runAll();
         turnEventLoop();
     },
     [](const QWidget &page) {
         return QString::number(page.findChildren<QWidget *>(QStringLiteral("startup-item")).size());
     },
     "2"},
};

// Each row gets a harness and a screen of its own, so no change carries over to the next row.
TEST(StartupItemsWiring, EveryPublishedValueReachesTheScreen)
{
    for (const StartupWiring &row : kStartupWiring) {
        SCOPED_TRACE(row.name);
        HealthModelHarness harness;
        StartupItem item;
        item.scope = StartupItem::Scope::Agent;
        item.category = StartupItem::Category::Other;
        for (const char *label : {"com.example.one", "com.example.two"}) {
            item.label = QString::fromLatin1(label);
            item.plist = QStringLiteral("/Library/LaunchAgents/") + item.label + QStringLiteral(".plist");
            // The list takes a copy, so the same item can be given the next label and path on the
            // following round.
            harness.startupItems << item;
        }
        const std::unique_ptr<HealthView> view = harness.screen();
        ASSERT_NE(view, nullptr);
        // The third segment is the Startup tab, which the cast below confirms by the type of the
        // page.
        view->tabs()->segment(2)->activate();
        turnEventLoop();
        ASSERT_NE(qobject_cast<StartupItemsView *>(view->page()), nullptr);
        row.change(harness);
        EXPECT_EQ(row.shown(*view->page()), row.expected);
    }
}

} // namespace
} // namespace corbelan::testing

/*
 * Runs the real overview page on a test harness, from a hardware profile through the model's
 * assessment to the widgets drawn. Tests change something by clicking a named widget or by calling
 * the model, let the work finish with `settle()` and `deliver()`, and then read labels, target,
 * navigation or counters. Model work and redraws do not all happen at once, so reading too early
 * sees the old state or an empty page. The fixture's `open()` covers the common start; tests that
 * need a preference, a manual scenario or a look at the moments around showing build their own
 * page.
 */
#include "views/overview/OverviewPage.h"

#include "CaseName.h"
#include "OverviewTesting.h"
#include "design/DisclosureButton.h"
#include "design/KeyValueRow.h"
#include "design/NativeButton.h"
#include "design/ThemedLabel.h"
#include "models/SavedMacsModel.h"
#include "views/common/ScreenBinding.h"
#include "views/overview/MacOSOptionsList.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

// A missing label yields a text such as "<missing mac-name>", so the comparison fails with the
// name in its message instead of dereferencing null.
QString textOf(const QWidget &root, const QString &name)
{
    const auto *label = named<QLabel>(root, name);
    return label ? label->text() : QStringLiteral("<missing %1>").arg(name);
}

// The assertion leaves only this helper, not the calling test, which goes on after a missing
// control. The click may make the page redraw, so callers look widgets up again afterwards unless
// they are known to stay.
void press(const QWidget &root, const QString &name)
{
    QWidget *control = named(root, name);
    ASSERT_NE(control, nullptr) << name.toStdString();
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    deliver();
}

// The rows of the hardware details as "key: value".
QStringList detailRows(const QWidget &root)
{
    QStringList rows;
    // Takes the rows found anywhere below the root, so an empty result also serves as the sign
    // that the details are closed.
    for (const KeyValueRow *row : root.findChildren<KeyValueRow *>())
        rows << row->keyLabel()->text() + QStringLiteral(": ") + row->valueLabel()->text();
    return rows;
}

class OverviewPageTest : public ::testing::Test
{
protected:
    // Sets the target before the page is built, so the first drawing already shows it. Without a
    // target the model keeps its own choice, which is 26 for an iMac20,2 on 15.7.
    void open(const HardwareProfile &profile, std::optional<double> target = std::nullopt)
    {
        startShipped(harness, profile);
        if (target) {
            harness.model->setTarget(*target);
            harness.settle();
        }
        page = std::make_unique<OverviewPage>(*harness.model, *harness.preferences);
        page->resize(760, 660);
        page->show();
        deliver();
    }

    // Declared before the page, which is built on the harness's model and preferences: members are
    // destroyed in reverse order, so the page goes first.
    AppModelHarness harness;
    std::unique_ptr<OverviewPage> page;
};

TEST_F(OverviewPageTest, IdentityNamesTheMacItsMacOSAndItsModel)
{
    open(macProfile("iMac20,2", "15.7"), 26);

    EXPECT_EQ(textOf(*page, "mac-name"), "iMac (Retina 5K, 27-inch, 2020)");
    EXPECT_EQ(textOf(*page, "mac-summary"), "macOS Sequoia 15.7");
    EXPECT_EQ(textOf(*page, "overview-model"), "iMac20,2");
    const auto *myMacs = named<NativeButton>(*page, "overview-my-macs");
    ASSERT_NE(myMacs, nullptr);
    EXPECT_EQ(myMacs->title(), "My Macs");
    // This hint is drawn for the manually entered OpenCore scenario tested further down, not for a
    // Mac that was read.
    EXPECT_EQ(named(*page, "overview-manual-help"), nullptr);
}

TEST_F(OverviewPageTest, AnUncataloguedModelIsUnrecognizedAndItsMacOSMayBeUnknown)
{
    open(macProfile("Mac99,99", nullptr));

    // The identifier was read but the catalog has no such model; a profile with no identifier gets
    // "Mac not identified" instead.
    EXPECT_EQ(textOf(*page, "mac-name"), "Unrecognized Mac");
    EXPECT_EQ(textOf(*page, "mac-summary"), "macOS unknown");
}

TEST_F(OverviewPageTest, AProfileWithoutModelSaysSo)
{
    open(macProfile(nullptr, "15.7"));

    EXPECT_EQ(textOf(*page, "overview-model"), "Model not reported");
    EXPECT_EQ(textOf(*page, "mac-name"), "Mac not identified");
}

TEST_F(OverviewPageTest, DrawsNothingWithoutAnAssessment)
{
    open(macProfile("iMac20,2", "15.7"));
    ASSERT_NE(named(*page, "mac-name"), nullptr);

    // Starting a scan drops the assessment at once, before the new reading arrives, and the page
    // has nothing to draw until `settle()` completes it.
    harness.model->scan();
    deliver();

    EXPECT_FALSE(harness.model->assessment());
    EXPECT_EQ(named(*page, "mac-name"), nullptr);
    EXPECT_EQ(named(*page, "verdict"), nullptr);
    harness.settle();
    deliver();
    EXPECT_NE(named(*page, "mac-name"), nullptr);
}

// A model that was not read is unknown; one that was read and is not in the catalog says so.
TEST(OverviewPageVerdict, AnUnreadModelIsUnknownNotUncatalogued)
{
    struct Row
    {
        const char *name;
        const char *model;
        QString label;
        QString heading;
    };
    const Row rows[] = {
        {"not read", nullptr, QStringLiteral("Mac model unknown"), QStringLiteral("The Mac model is unknown")},
        {"not in the catalog", "Mac99,99", QStringLiteral("Mac not in Tessary’s catalog"),
         QStringLiteral("Mac not in Tessary’s catalog")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh harness for each row keeps the first Mac's state out of the second.
        AppModelHarness harness;
        startShipped(harness, macProfile(row.model, "15.7"));
        // This page is never shown; its verdict and button are drawn all the same.
        OverviewPage page(*harness.model, *harness.preferences);
        deliver();
        EXPECT_EQ(textOf(page, "verdict-label"), row.label);
        EXPECT_EQ(textOf(page, "verdict-heading"), row.heading);
        const auto *next = named<NativeButton>(page, "overview-plan");
        ASSERT_NE(next, nullptr);
        // The two causes differ in wording but lead to the same step.
        EXPECT_EQ(next->title(), QStringLiteral("Confirm Mac Details"));
    }
}

struct JourneyCase
{
    const char *name;
    const char *model;
    const char *osVersion;
    // When empty, the model's own choice of target stands.
    std::optional<double> target;
    const char *title;
    AppSection section;
    // Expected both for the sheet being open and for its confirming mode, since this button opens
    // it in no other mode.
    bool manualEntry;
};

void PrintTo(const JourneyCase &journey, std::ostream *out)
{
    *out << journey.name;
}

// Uses `WithParamInterface` because the fixture already derives from `::testing::Test`;
// `TestWithParam` would bring in that base a second time.
class OverviewNextAction : public OverviewPageTest, public ::testing::WithParamInterface<JourneyCase>
{
};

TEST_P(OverviewNextAction, ButtonLeadsWhereItsTitleSays)
{
    const JourneyCase &journey = GetParam();
    open(macProfile(journey.model, journey.osVersion), journey.target);
    const auto *button = named<NativeButton>(*page, "overview-plan");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->title(), QString::fromUtf8(journey.title));
    EXPECT_EQ(button->role(), NativeButton::Role::Primary);

    press(*page, "overview-plan");

    EXPECT_EQ(harness.model->navigation().section(), journey.section);
    EXPECT_EQ(harness.model->navigation().showingManualEntry(), journey.manualEntry);
    // The sheet takes the button's title, "Confirm Mac Details", not that of "Plan for another Mac…".
    EXPECT_EQ(harness.model->navigation().confirmingDetails(), journey.manualEntry);
    // No installer USB is known to match, so none is checked.
    EXPECT_FALSE(harness.preflight().verifyingRecoveryUSB());
    // Lets queued work run first, so a USB scan that was started but still waiting would show up
    // in the offers.
    harness.settle();
    EXPECT_TRUE(harness.preflightFixtures.usbScanOffers.empty());
}

// The same iMac on 15.7 gives two journeys: target 26 is an upgrade to plan, target 15 is the
// release it runs and leads to updates. The MacBookPro11,3 also runs its target, 14, but through
// the patcher, so it gets the post-install steps. Only the Mac outside the catalog stays on the
// overview, with the sheet open over it.
INSTANTIATE_TEST_SUITE_P(Overview, OverviewNextAction,
                         ::testing::Values(JourneyCase{"supportedUpgrade", "iMac20,2", "15.7", 26, "Plan an Upgrade",
                                                       AppSection::Preparation, false},
                                           JourneyCase{"blocked", "MacBookPro15,1", "15.7", 26, "Review Compatibility",
                                                       AppSection::Evidence, false},
                                           JourneyCase{"notInCatalog", "Mac99,99", "15.7", std::nullopt,
                                                       "Confirm Mac Details", AppSection::Overview, true},
                                           JourneyCase{"runningTarget", "iMac20,2", "15.7", 15, "Review macOS Updates",
                                                       AppSection::Preparation, false},
                                           JourneyCase{"runningPatchedTarget", "MacBookPro11,3", "14.7", 14,
                                                       "Review Post-install Steps", AppSection::Preparation, false}),
                         CaseName());

TEST_F(OverviewPageTest, OtherJourneysOpenTheInstallerUSBAndTheManualEntry)
{
    open(macProfile("iMac20,2", "15.7"), 26);

    press(*page, "overview-create-usb");
    EXPECT_EQ(harness.model->navigation().section(), AppSection::InstallerUSB);
    press(*page, "overview-plan-another");
    EXPECT_TRUE(harness.model->navigation().showingManualEntry());
    // The same manual entry as for "Confirm Mac Details", but not in its confirming mode, which is
    // what decides the title of the sheet.
    EXPECT_FALSE(harness.model->navigation().confirmingDetails());
    // The draft starts from the model that was read, not from an empty field.
    EXPECT_EQ(harness.model->navigation().draftModel(), "iMac20,2");
}

TEST_F(OverviewPageTest, PickingATileReassessesAndIsRememberedForTheScenario)
{
    open(macProfile("iMac20,2", "15.7"));
    // Makes sure that the pick below is a real change, from 26 to 15.
    ASSERT_EQ(harness.model->target(), 26);

    press(*page, "option-Sequoia");

    EXPECT_EQ(harness.model->target(), 15);
    ASSERT_TRUE(harness.model->assessment());
    EXPECT_EQ(harness.model->assessment()->targetMajor, 15);
    EXPECT_EQ(named<NativeButton>(*page, "overview-plan")->title(), "Review macOS Updates");
    // Fetched after the click, because the tile that was pressed may have been replaced by the
    // redraw.
    QWidget *sequoia = named(*page, "option-Sequoia");
    ASSERT_NE(sequoia, nullptr);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(sequoia)->state().selected);

    // A later start reads the same Mac and comes back to the release picked for it.
    page.reset();
    harness.restart();
    harness.settle();
    // Nothing sets a target after the restart, so 15 instead of the initial 26 can only come from
    // the remembered pick.
    EXPECT_EQ(harness.model->target(), 15);
    EXPECT_EQ(harness.model->assessment()->targetMajor, 15);
}

TEST_F(OverviewPageTest, ANewTargetScrollsThePageBackToTheTop)
{
    open(macProfile("iMac20,2", "15.7"), 26);
    // Low enough for the content to overflow. Without a scroll range the value would be 0
    // throughout and the last check would prove nothing, hence the assertion on the maximum.
    page->resize(760, 300);
    deliver();
    QScrollBar *scroll = page->scrollArea()->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0);
    scroll->setValue(scroll->maximum());

    // Changed through the model and not by a click, so the scrolling is tied to the target itself
    // and not to the tile.
    harness.model->setTarget(15);
    harness.settle();
    deliver();

    EXPECT_EQ(scroll->value(), 0);
}

TEST_F(OverviewPageTest, PickingAnEarlierReleaseKeepsTheEarlierVersionsOpen)
{
    open(macProfile("iMac20,2", "15.7"), 26);
    auto *options = page->findChild<MacOSOptionsList *>();
    ASSERT_NE(options, nullptr);
    EXPECT_FALSE(options->showsEarlier());

    press(*page, "earlier-versions");
    ASSERT_TRUE(options->showsEarlier());
    // Monterey has a row to press only while the earlier versions are open.
    press(*page, "option-Monterey");

    EXPECT_EQ(harness.model->target(), 12);
    // Reads the list found before the pick, so the page has to keep this widget through a change
    // of target and not build a new one.
    EXPECT_TRUE(options->showsEarlier());
    EXPECT_EQ(harness.model->assessment()->targetMajor, 12);
}

TEST_F(OverviewPageTest, RunningTheTargetShowsTheInstalledUpdateBlock)
{
    // Target 15 matches the major version of the installed 15.7, which is what brings up the
    // block; target 26 below removes it.
    open(macProfile("iMac20,2", "15.7"), 15);

    ASSERT_NE(named(*page, "overview-installed"), nullptr);
    EXPECT_EQ(named<NativeButton>(*page, "overview-check-updates")->title(), "Check for Sequoia Updates");
    EXPECT_EQ(textOf(*page, "overview-update-status"),
              "Not checked yet. Tessary asks Software Update only when you click.");

    harness.model->setTarget(26);
    harness.settle();
    EXPECT_EQ(named(*page, "overview-installed"), nullptr);
}

TEST_F(OverviewPageTest, ShowingThePageAsksForThePatcherOnlyUntilThePreparationSideHasRead)
{
    // Does not use `open()`, which would already show the page and so hide the state before the
    // first reading.
    startShipped(harness, macProfile("iMac20,2", "15.7"));
    ASSERT_FALSE(harness.preflight().hasPatcherReading());
    OverviewPage shown(*harness.model, *harness.preferences);
    shown.show();
    deliver();
    EXPECT_TRUE(harness.preflight().scanning());
    // Shown again before the reading came: the reading under way answers both.
    shown.hide();
    shown.show();
    harness.settle();
    // One read for two showings: the second finds a scan under way and does not start another.
    EXPECT_EQ(harness.preflightFixtures.patcherReads, 1);
    ASSERT_TRUE(harness.preflight().hasPatcherReading());

    shown.hide();
    shown.show();
    shown.hide();
    shown.show();
    // With a reading at hand, two more showings neither start a scan nor queue work, and the count
    // below stays at 1.
    EXPECT_FALSE(harness.preflight().scanning());
    EXPECT_EQ(harness.executor->pending(), 0u);
    EXPECT_EQ(harness.preflightFixtures.patcherReads, 1);
}

TEST_F(OverviewPageTest, HealthRowOpensVitals)
{
    open(macProfile("iMac20,2", "15.7"), 26);

    ASSERT_NE(named(*page, "overview-health"), nullptr);
    press(*page, "overview-open-health");
    EXPECT_EQ(harness.model->navigation().section(), AppSection::Health);
}

TEST_F(OverviewPageTest, HardwareDetailsListWhatWasRead)
{
    HardwareProfile profile = macProfile("iMac20,2", "15.7");
    profile.osBuild = QStringLiteral("24G222");
    // The row shows this without the trademark signs and "CPU @", and sets the clock rate apart:
    // "Intel Core i9-10910 · 3.60 GHz".
    profile.processor = QStringLiteral("Intel(R) Core(TM) i9-10910 CPU @ 3.60GHz");
    // 32 shifted left by 30 bits is 34,359,738,368 bytes, shown as 32 GB. The cast comes first
    // because the result does not fit in a 32-bit int.
    profile.memoryBytes = quint64(32) << 30;
    profile.warnings = {"First note", "Second note", "Third note"};
    open(profile, 26);
    EXPECT_TRUE(detailRows(*page).isEmpty());

    press(*page, "overview-details");

    // The comparison covers order and number as well: each warning has its own row, in the order
    // given, and graphics, which the profile leaves unset, are listed as not reported and not left
    // out.
    EXPECT_EQ(detailRows(*page), (QStringList{
                                     "Build: 24G222",
                                     "Processor: Intel Core i9-10910 · 3.60 GHz",
                                     "Memory: 32 GB",
                                     "Graphics: Not reported",
                                     "Source: Read from this Mac",
                                     "Note: First note",
                                     "Note: Second note",
                                     "Note: Third note",
                                 }));
    ASSERT_NE(named(*page, "rescan"), nullptr);
    press(*page, "overview-details");
    EXPECT_TRUE(detailRows(*page).isEmpty());
}

TEST_F(OverviewPageTest, HardwareDetailsStartAsThePreferenceSays)
{
    startShipped(harness, macProfile("iMac20,2", "15.7"));
    // Has to come before the page is built, since the page takes its starting state from the
    // preference and does not follow it later.
    harness.preferences->setShowTechnicalDetails(true);
    OverviewPage shown(*harness.model, *harness.preferences);
    EXPECT_TRUE(shown.hardwareDetailsShown());
    EXPECT_FALSE(detailRows(shown).isEmpty());

    // A page that exists keeps its own state.
    harness.preferences->setShowTechnicalDetails(false);
    deliver();
    EXPECT_TRUE(shown.hardwareDetailsShown());
}

TEST_F(OverviewPageTest, AManualScenarioIsMarkedAndNotReadFromThisMac)
{
    startShipped(harness, macProfile("iMac20,2", "15.7"));
    harness.preferences->setShowTechnicalDetails(true);
    harness.model->navigation().setDraftModel(QStringLiteral("MacBookPro11,3"));
    harness.model->navigation().setDraftOS(QStringLiteral("11.7"));
    // Turns the draft model and version into the scenario that is assessed, in place of the iMac
    // read at the start.
    harness.model->applyManual();
    harness.settle();
    ASSERT_TRUE(harness.model->manual());
    ASSERT_TRUE(harness.model->assessment() && harness.model->assessment()->requiresOpenCore());
    // This is a precondition for the checks on scanning below: with a patcher reading already
    // there, the page would not ask for one anyway, and the manual scenario would not be shown to
    // be the reason.
    ASSERT_FALSE(harness.preflight().hasPatcherReading());

    OverviewPage shown(*harness.model, *harness.preferences);
    shown.show();
    deliver();

    EXPECT_FALSE(harness.preflight().scanning());
    EXPECT_EQ(harness.executor->pending(), 0u);
    EXPECT_EQ(named(shown, "overview-health"), nullptr);
    EXPECT_EQ(named(shown, "rescan"), nullptr);
    // The source row changes with the scenario; the scanned iMac shows "Read from this Mac" there.
    EXPECT_TRUE(detailRows(shown).contains("Source: Entered manually — not verified"));
    EXPECT_EQ(textOf(shown, "overview-manual-help"),
              "In OpenCore Legacy Patcher, select the destination model before building OpenCore.");
}

// Saving the shown Mac changes the library, which the page follows: it redraws once, on the next
// turn of the event loop, the button counts the Mac and keeps the focus. A reload that changed
// nothing draws nothing.
TEST_F(OverviewPageTest, ALibraryChangeRedrawsOnceAndKeepsTheFocus)
{
    open(macProfile("iMac20,2", "15.7"), 26);
    // Qt reports a focus widget only in the active window, so without this the assertion on the
    // focus could fail.
    QApplication::setActiveWindow(page.get());
    auto *binding = page->findChild<ScreenBinding *>();
    ASSERT_NE(binding, nullptr);
    auto *myMacs = named<NativeButton>(*page, QStringLiteral("overview-my-macs"));
    ASSERT_NE(myMacs, nullptr);
    myMacs->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), myMacs);
    // Drawings up to now depend on the setup, so only the difference from this count is checked.
    const int draws = binding->drawCount();

    harness.model->library().saveCurrentMacToLibrary();
    // Saving and reloading both come before the event loop turns, and the page must answer them
    // together with a single drawing.
    harness.model->library().refreshMacLibrary();
    deliver();

    EXPECT_EQ(binding->drawCount(), draws + 1);
    // Searched for again because the old pointer may refer to a button that the redraw removed;
    // the focus must be on the one present now.
    auto *redrawn = named<NativeButton>(*page, QStringLiteral("overview-my-macs"));
    ASSERT_NE(redrawn, nullptr);
    EXPECT_EQ(redrawn->title(), QStringLiteral("My Macs (1)"));
    EXPECT_EQ(QApplication::focusWidget(), redrawn);

    // The library still holds the same single Mac, so this reload must leave the count where it
    // was.
    harness.model->library().refreshMacLibrary();
    deliver();
    EXPECT_EQ(binding->drawCount(), draws + 1);
}

} // namespace
} // namespace corbelan::testing

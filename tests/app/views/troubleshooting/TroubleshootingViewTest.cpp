/*
 * Drives the troubleshooting page through an app model with canned plans and checks what its
 * widgets then show. A test usually sets the topic in the model, builds the view over it, gives it
 * a width with showAt(), and looks widgets up by object name. Changes made to the model after the
 * view exists reach the widgets through posted events, so redrawn() comes between such a change
 * and the checks on it. The parameterised suites cover the column layout, the number of checks
 * shown first and the startup help for each kind of Mac.
 */
#include "views/troubleshooting/TroubleshootingView.h"

#include "CaseName.h"
#include "app/views/ViewTesting.h"
#include "compat/plan/InstallationGuide.h"
#include "design/Callout.h"
#include "design/DisclosureButton.h"
#include "design/ExternalLink.h"
#include "design/LinkButton.h"
#include "design/ThemedLabel.h"
#include "views/common/PaneScrollArea.h"
#include "views/troubleshooting/TopicRow.h"

#include <QLabel>
#include <QScrollBar>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace corbelan::testing {
namespace {

// Gives the topic a context derived from its id, such as "Context of wifi.", which the scope test
// expects word for word. The defaults make a general topic without sources; "model-note" is what
// brings out the model note.
TroubleshootingAdvice advice(const char *id, const char *title, QStringList actions,
                             const char *specificity = "general", QList<SourceReference> sources = {})
{
    return TroubleshootingAdvice{QString::fromUtf8(id),
                                 QString::fromUtf8(title),
                                 std::move(actions),
                                 QStringLiteral("Context of ") + QString::fromUtf8(id) + QLatin1Char('.'),
                                 QString::fromUtf8(specificity),
                                 std::move(sources)};
}

// Three checks leave something hidden whether a topic shows one or two at first; two checks leave
// something hidden only where one is shown.
const QStringList kThreeChecks{QStringLiteral("First check."), QStringLiteral("Second check."),
                               QStringLiteral("Third check.")};
const QStringList kTwoChecks{QStringLiteral("First check."), QStringLiteral("Second check.")};

// Five topics in plan order, which is not the order of their sections.
UpgradePlan fivePlan()
{
    // Tests rely on the differences between these topics: wifi alone carries a model note, backup
    // alone has a source, and graphics shows fewer checks at first. The order matters too, since
    // the introduction offers the first three.
    return planWith({
        advice("wifi", "Wi-Fi", kThreeChecks, "model-note"),
        advice("graphics", "Graphics are slow or glitchy", kThreeChecks),
        advice("boot", "The Mac does not start after installing", kTwoChecks),
        advice("usb", "The installer USB isn’t offered", kTwoChecks),
        advice("backup", "The backup is not ready", kTwoChecks, "general",
               {source("apple-tm", "Apple: Back up with Time Machine", "https://support.apple.com/104984")}),
    });
}

// Searches the whole tree below the root and returns null when no widget has both the name and the
// type. Hidden widgets are found as well, so visibility needs its own check.
template <typename Widget = QWidget> Widget *named(const QWidget &root, const QString &identifier)
{
    return root.findChild<Widget *>(identifier);
}

// True means that the widget exists, not that it can be seen.
bool has(const QWidget &root, const QString &identifier)
{
    return named(root, identifier) != nullptr;
}

// The numbered checks shown now, as assistive technology reads them.
QStringList shownSteps(const QWidget &page)
{
    QStringList steps;
    for (const QWidget *step : namedChildren(page, QStringLiteral("Step "))) {
        // Visibility is taken relative to the page, so the steps inside a closed disclosure are
        // left out even though their widgets exist.
        if (step->isVisibleTo(&page))
            steps << step->accessibleName();
    }
    return steps;
}

// Reads only labels that are visible within the page, so a text missing here may still belong to a
// closed section.
QStringList shownTexts(const QWidget &page)
{
    QStringList texts;
    for (const QLabel *label : page.findChildren<QLabel *>()) {
        if (label->isVisibleTo(&page))
            texts << label->text();
    }
    return texts;
}

// Builds the expected accessible name, so step(2, "Second check.") gives "Step 2: Second check.".
QString step(int number, const char *text)
{
    return QStringLiteral("Step %1: %2").arg(number).arg(QString::fromUtf8(text));
}

// The page redraws on the next turn of the event loop after the model published a change.
void redrawn()
{
    // Delivers the waiting events at once without running an event loop, so the next line of a
    // test can already look at the new widgets. Pointers to widgets found before this call may be
    // stale after it.
    QCoreApplication::sendPostedEvents();
}

// The page gets its width when it is shown, as in the window.
void showAt(QWidget &view, int width)
{
    // The height stays at 600 because only the width decides the layout here. On a page that is
    // already shown this is a plain resize, which lets a test call it again to change columns.
    view.resize(width, 600);
    view.show();
}

class TroubleshootingPage : public ::testing::Test
{
protected:
    [[nodiscard]] AppModel &model() { return page.model(); }

    // The fixture is made anew for each test and outlives the views declared in the test body, so
    // the model is still there when they are destroyed.
    PageHarness page{patchedAssessment(), fivePlan()};
};

// --- Layout -----------------------------------------------------------------------------------

struct ColumnCase
{
    const char *name;
    int width;
    // Null leaves the model without a selected topic.
    const char *openTopic;
    bool twoColumns;
    QStringList shown;
    QStringList absent;
};

// GoogleTest finds this overload by the parameter's type and prints the case name in failure
// messages instead of the raw bytes.
void PrintTo(const ColumnCase &columnCase, std::ostream *out)
{
    *out << columnCase.name;
}

class TroubleshootingColumns : public TroubleshootingPage, public ::testing::WithParamInterface<ColumnCase>
{
};

TEST_P(TroubleshootingColumns, FollowTheWidth)
{
    const ColumnCase &columnCase = GetParam();
    // The topic is set before the view is built, so the first layout must already take it into
    // account and no redraw is needed.
    if (columnCase.openTopic)
        model().setSelectedTopic(QString::fromLatin1(columnCase.openTopic));
    TroubleshootingView view(model());
    showAt(view, columnCase.width);

    EXPECT_EQ(view.isTwoColumn(), columnCase.twoColumns);
    for (const QString &identifier : columnCase.shown)
        EXPECT_TRUE(has(view, identifier)) << identifier.toStdString();
    // Absent widgets must not exist at all; one that is merely hidden would fail here.
    for (const QString &identifier : columnCase.absent)
        EXPECT_FALSE(has(view, identifier)) << identifier.toStdString();
}

// The pairs at 720 and 719 pin the boundary: 720 is the first width with two columns. With two
// columns the list stays beside the topic, which offers a close link; with one the topic replaces
// the list and offers a way back. The id "freeze" is in no topic of the plan, so the page falls
// back to the list.
INSTANTIATE_TEST_SUITE_P(
    Cases, TroubleshootingColumns,
    ::testing::Values(
        ColumnCase{"ListAndIntroAt720", 720, nullptr, true, {"topic-Wi-Fi", "topic-intro", "intro-topic-Wi-Fi"}, {}},
        ColumnCase{"ListAloneAt719", 719, nullptr, false, {"topic-Wi-Fi"}, {"topic-intro", "intro-topic-Wi-Fi"}},
        ColumnCase{"ListBesideTopicAt720",
                   720,
                   "wifi",
                   true,
                   {"topic-Wi-Fi", "topic-title", "topic-close"},
                   {"topic-back", "topic-intro"}},
        ColumnCase{
            "TopicAloneAt719", 719, "wifi", false, {"topic-title", "topic-back"}, {"topic-Wi-Fi", "topic-close"}},
        ColumnCase{"UnknownTopicShowsTheList", 719, "freeze", false, {"topic-Wi-Fi"}, {"topic-title"}}),
    CaseName());

TEST_F(TroubleshootingPage, SwitchesColumnsWhenResized)
{
    TroubleshootingView view(model());
    showAt(view, 900);
    ASSERT_TRUE(view.isTwoColumn());
    // The checks follow the resize without redrawn(), so the columns must change while the resize
    // is handled and not on a later turn.
    showAt(view, 600);
    EXPECT_FALSE(view.isTwoColumn());
    EXPECT_FALSE(has(view, QStringLiteral("topic-intro")));
    showAt(view, 720);
    EXPECT_TRUE(view.isTwoColumn());
    EXPECT_TRUE(has(view, QStringLiteral("topic-intro")));
}

TEST_F(TroubleshootingPage, ListsTopicsBySectionAndTheIntroOffersTheFirstThree)
{
    TroubleshootingView view(model());
    showAt(view, 900);

    QStringList headings;
    for (const QLabel *label : view.findChildren<QLabel *>()) {
        // The rows' "›" shares the section font.
        if (label->font() == Theme::Font::section() && !qobject_cast<TopicRow *>(label->parentWidget()))
            headings << label->text();
    }
    EXPECT_EQ(headings, (QStringList{"Before upgrading", "Installer and startup", "After installation"}));

    QStringList rows;
    QStringList introRows;
    // Both columns use the same row type, and the "intro-" prefix tells the introduction's rows
    // from those of the list.
    for (const TopicRow *row : view.findChildren<TopicRow *>())
        (row->objectName().startsWith(QLatin1String("intro-")) ? introRows : rows) << row->objectName();
    // The plan runs wifi, graphics, boot, usb, backup, while the list must run backup, usb, boot,
    // wifi, graphics. The introduction keeps the plan's order and takes its first three.
    EXPECT_EQ(rows, (QStringList{"topic-The backup is not ready", "topic-The installer USB isn’t offered",
                                 "topic-The Mac does not start after installing", "topic-Wi-Fi",
                                 "topic-Graphics are slow or glitchy"}));
    EXPECT_EQ(introRows, (QStringList{"intro-topic-Wi-Fi", "intro-topic-Graphics are slow or glitchy",
                                      "intro-topic-The Mac does not start after installing"}));
}

TEST_F(TroubleshootingPage, RowsOpenTheirTopicAndShowTheModelNote)
{
    TroubleshootingView view(model());
    showAt(view, 900);
    auto *row = named<TopicRow>(view, QStringLiteral("intro-topic-Wi-Fi"));
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->isSelected());
    // An alpha of 0 means that an unselected row paints no fill of its own.
    EXPECT_EQ(row->fillColor().alpha(), 0);

    row->activate();
    // The model changes within the activation itself; only the page waits for the redraw.
    EXPECT_EQ(model().selectedTopic(), QStringLiteral("wifi"));
    redrawn();
    // The lookup is for the list's row, not the one pressed: that one belonged to the
    // introduction, which gives way to the open topic.
    auto *selected = named<TopicRow>(view, QStringLiteral("topic-Wi-Fi"));
    ASSERT_NE(selected, nullptr);
    EXPECT_TRUE(selected->isSelected());
    EXPECT_EQ(selected->fillColor(), Appearance::shared().resolve(Theme::Color::accent));
    EXPECT_TRUE(shownTexts(*selected).contains(QStringLiteral("Includes a model note")));
    EXPECT_EQ(named<QLabel>(view, QStringLiteral("topic-title"))->text(), QStringLiteral("Wi-Fi"));
}

// The close link belongs to the wide layout and the back link to the narrow one, so the test
// visits both widths. In each, the model loses its topic at once and the page follows after the
// redraw.
TEST_F(TroubleshootingPage, ClosingAndBackLinksClearTheTopic)
{
    model().setSelectedTopic(QStringLiteral("usb"));
    TroubleshootingView view(model());
    showAt(view, 900);
    named<LinkButton>(view, QStringLiteral("topic-close"))->activate();
    EXPECT_FALSE(model().selectedTopic().has_value());
    redrawn();
    EXPECT_TRUE(has(view, QStringLiteral("topic-intro")));

    model().setSelectedTopic(QStringLiteral("usb"));
    // No redraw comes between choosing the topic and this resize, so switching to one column must
    // itself bring up the topic with its back link.
    showAt(view, 500);
    named<LinkButton>(view, QStringLiteral("topic-back"))->activate();
    EXPECT_FALSE(model().selectedTopic().has_value());
    redrawn();
    EXPECT_TRUE(has(view, QStringLiteral("topic-Wi-Fi")));
}

// A topic opened elsewhere (through the app model, as other screens do) shows on the next turn:
// the page follows the navigation family.
TEST_F(TroubleshootingPage, FollowsATopicOpenedElsewhere)
{
    TroubleshootingView view(model());
    showAt(view, 900);
    // Clears the events left from building and showing the page, so that the later redraw comes
    // from the topic change.
    redrawn();
    EXPECT_TRUE(has(view, QStringLiteral("topic-intro")));
    model().setSelectedTopic(QStringLiteral("wifi"));
    redrawn();
    const auto *title = named<QLabel>(view, QStringLiteral("topic-title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Wi-Fi"));
}

TEST_F(TroubleshootingPage, PreparationLinksOpenPreparation)
{
    for (const char *identifier : {"troubleshooting-preparation", "topic-to-preparation"}) {
        // Activating a link leaves the model in Preparation, so each pass starts from
        // Troubleshooting again; otherwise the second check could pass on the first link's result.
        model().setSection(AppSection::Troubleshooting);
        // One link sits on the topic itself and needs one open; the other is looked for with no
        // topic selected.
        model().setSelectedTopic(QString::fromLatin1(identifier) == QLatin1String("topic-to-preparation")
                                     ? std::optional<QString>(QStringLiteral("usb"))
                                     : std::nullopt);
        TroubleshootingView view(model());
        showAt(view, 900);
        auto *link = named<LinkButton>(view, QString::fromLatin1(identifier));
        ASSERT_NE(link, nullptr) << identifier;
        link->activate();
        EXPECT_EQ(model().navigation().section(), AppSection::Preparation) << identifier;
    }
}

// --- One topic --------------------------------------------------------------------------------

struct ChecksCase
{
    const char *name;
    TroubleshootingAdvice topic;
    QStringList before;
    bool more;
    // Read only when `more` is true; cases without a disclosure leave it empty.
    QStringList after;
};

void PrintTo(const ChecksCase &checksCase, std::ostream *out)
{
    *out << checksCase.name;
}

class TroubleshootingChecks : public ::testing::TestWithParam<ChecksCase>
{
};

TEST_P(TroubleshootingChecks, ShowTheFirstChecksAndKeepTheRestBehindMoreChecks)
{
    const ChecksCase &checksCase = GetParam();
    // The plan holds just the case's topic, and the narrow width below leaves that topic alone on
    // the page.
    PageHarness page(patchedAssessment(), planWith({checksCase.topic}));
    page.model().setSelectedTopic(checksCase.topic.id);
    TroubleshootingView view(page.model());
    showAt(view, 500);

    EXPECT_TRUE(shownTexts(view).contains(QStringLiteral("Check first")));
    EXPECT_EQ(shownSteps(view), checksCase.before);
    auto *more = named<DisclosureButton>(view, QStringLiteral("topic-more"));
    ASSERT_EQ(more != nullptr, checksCase.more);
    // Reached only when the case expects no disclosure, because the assertion above ends the test
    // on a mismatch.
    if (!more)
        return;
    EXPECT_EQ(more->title(), QStringLiteral("More checks"));
    more->activate();
    // Opening the disclosure shows the remaining checks at once, without a redraw, and adds them
    // to those already shown.
    EXPECT_EQ(shownSteps(view), checksCase.after);
}

// The id decides how many checks come first: "graphics" shows one, other ids two. With three
// checks wifi therefore shows steps 1 and 2 and keeps step 3 back, and numbering carries on
// instead of starting again. The id "Graphics" with a capital counts as another topic and shows
// two. When nothing is left over, there is no disclosure.
INSTANTIATE_TEST_SUITE_P(
    Cases, TroubleshootingChecks,
    ::testing::Values(ChecksCase{"GraphicsShowsOneCheckFirst",
                                 advice("graphics", "Graphics", kThreeChecks),
                                 {step(1, "First check.")},
                                 true,
                                 {step(1, "First check."), step(2, "Second check."), step(3, "Third check.")}},
                      ChecksCase{"OtherTopicsShowTwoChecksFirst",
                                 advice("wifi", "Wi-Fi", kThreeChecks),
                                 {step(1, "First check."), step(2, "Second check.")},
                                 true,
                                 {step(1, "First check."), step(2, "Second check."), step(3, "Third check.")}},
                      ChecksCase{"TwoChecksNeedNoDisclosure",
                                 advice("usb", "USB", kTwoChecks),
                                 {step(1, "First check."), step(2, "Second check.")},
                                 false,
                                 {}},
                      ChecksCase{"GraphicsWithOneCheck",
                                 advice("graphics", "Graphics", {QStringLiteral("Only check.")}),
                                 {step(1, "Only check.")},
                                 false,
                                 {}},
                      ChecksCase{"TopicIdsAreCaseSensitive",
                                 advice("Graphics", "Graphics", kThreeChecks),
                                 {step(1, "First check."), step(2, "Second check.")},
                                 true,
                                 {step(1, "First check."), step(2, "Second check."), step(3, "Third check.")}}),
    CaseName());

TEST_F(TroubleshootingPage, ANewTopicStartsClosedAndAtTheTop)
{
    model().setSelectedTopic(QStringLiteral("wifi"));
    CanvasHost host(new TroubleshootingView(model()));
    // The low height makes the topic overflow, since the test needs something to scroll.
    host.resize(800, 160);
    host.show();
    auto *view = host.findChild<TroubleshootingView *>();
    named<DisclosureButton>(*view, QStringLiteral("topic-more"))->activate();
    named<DisclosureButton>(*view, QStringLiteral("topic-scope"))->activate();
    auto *detail = named<QLabel>(*view, QStringLiteral("topic-title"))->parentWidget();
    PaneScrollArea *scroll = nullptr;
    // Walks up from the title to the nearest enclosing scroll area, so the one checked is the
    // topic's own and not another on the page.
    for (QWidget *ancestor = detail; ancestor && !scroll; ancestor = ancestor->parentWidget())
        scroll = qobject_cast<PaneScrollArea *>(ancestor);
    ASSERT_NE(scroll, nullptr);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    // Without a real scroll offset, the later checks for a kept and a reset position would prove
    // nothing.
    ASSERT_GT(scroll->verticalScrollBar()->value(), 0);

    // The same topic redrawn keeps what was open and where the reader was.
    const int position = scroll->verticalScrollBar()->value();
    model().refresh();
    redrawn();
    EXPECT_TRUE(named<DisclosureButton>(*view, QStringLiteral("topic-more"))->isExpanded());
    EXPECT_EQ(scroll->verticalScrollBar()->value(), position);

    model().setSelectedTopic(QStringLiteral("graphics"));
    redrawn();
    // The disclosures are looked up again after the redraw instead of keeping pointers from the
    // earlier topic.
    EXPECT_FALSE(named<DisclosureButton>(*view, QStringLiteral("topic-more"))->isExpanded());
    EXPECT_FALSE(named<DisclosureButton>(*view, QStringLiteral("topic-scope"))->isExpanded());
    EXPECT_EQ(shownSteps(*view), QStringList{step(1, "First check.")});
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
}

TEST_F(TroubleshootingPage, ScopeShowsTheContextAndTheModelNote)
{
    model().setSelectedTopic(QStringLiteral("wifi"));
    TroubleshootingView view(model());
    showAt(view, 900);
    const QString note = QStringLiteral("The model note applies only to the configuration and release described.");
    // The context label exists while the scope is closed, so the test checks its visibility and
    // not whether it is there.
    EXPECT_FALSE(named<QLabel>(view, QStringLiteral("topic-context"))->isVisibleTo(&view));

    named<DisclosureButton>(view, QStringLiteral("topic-scope"))->activate();
    EXPECT_EQ(named<QLabel>(view, QStringLiteral("topic-context"))->text(), QStringLiteral("Context of wifi."));
    EXPECT_TRUE(named<QLabel>(view, QStringLiteral("topic-context"))->isVisibleTo(&view));
    EXPECT_TRUE(shownTexts(view).contains(note));

    model().setSelectedTopic(QStringLiteral("usb"));
    redrawn();
    // A new topic starts with its scope closed, so this press opens it. The usb topic is general,
    // and the note must stay away even with the scope open.
    named<DisclosureButton>(view, QStringLiteral("topic-scope"))->activate();
    EXPECT_FALSE(shownTexts(view).contains(note));
}

TEST_F(TroubleshootingPage, ReferencesOnlyForTopicsWithSources)
{
    model().setSelectedTopic(QStringLiteral("backup"));
    TroubleshootingView view(model());
    showAt(view, 900);
    EXPECT_TRUE(shownTexts(view).contains(QStringLiteral("References · need internet")));
    // The reference carries its source's title as object name.
    EXPECT_TRUE(has(view, QStringLiteral("Apple: Back up with Time Machine")));

    model().setSelectedTopic(QStringLiteral("usb"));
    redrawn();
    EXPECT_FALSE(shownTexts(view).contains(QStringLiteral("References · need internet")));
}

TEST_F(TroubleshootingPage, DestinationNamesTheModelAndTarget)
{
    model().setSelectedTopic(QStringLiteral("usb"));
    TroubleshootingView view(model());
    // The text is read without showing the view, so it must be filled in when the view is built.
    EXPECT_EQ(named<QLabel>(view, QStringLiteral("topic-destination"))->text(),
              QStringLiteral("Destination: MacBookPro11,3 · macOS Tahoe"));

    CompatibilityAssessment unidentified = patchedAssessment();
    // An assessment without a model id reads "unconfirmed" in its place, while the target stays as
    // it was.
    unidentified.modelId.reset();
    PageHarness other(unidentified, fivePlan());
    other.model().setSelectedTopic(QStringLiteral("usb"));
    TroubleshootingView otherView(other.model());
    EXPECT_EQ(named<QLabel>(otherView, QStringLiteral("topic-destination"))->text(),
              QStringLiteral("Destination: unconfirmed · macOS Tahoe"));

    // Without a target the engine's words stand alone, never "macOS No target".
    CompatibilityAssessment untargeted = patchedAssessment();
    // The missing major version is what drops the "macOS" prefix; the target name is then used as
    // it stands.
    untargeted.targetMajor.reset();
    untargeted.targetName = QStringLiteral("No target");
    PageHarness third(untargeted, fivePlan());
    third.model().setSelectedTopic(QStringLiteral("usb"));
    TroubleshootingView thirdView(third.model());
    EXPECT_EQ(named<QLabel>(thirdView, QStringLiteral("topic-destination"))->text(),
              QStringLiteral("Destination: MacBookPro11,3 · No target"));
}

// --- The boot topic ---------------------------------------------------------------------------

// Records what the page hands to the browser instead of opening it.
class OpenedAddresses final
{
public:
    OpenedAddresses()
    {
        // The opener is shared by all external links, and the lambda holds this object's address,
        // so the destructor has to remove it before the object is gone.
        ExternalLink::setOpener([this](const QUrl &url) { m_opened << url.toString(); });
    }
    ~OpenedAddresses() { ExternalLink::setOpener({}); }
    // A copy would clear the shared opener on its own destruction while the lambda still served
    // the first object.
    OpenedAddresses(const OpenedAddresses &) = delete;
    OpenedAddresses &operator=(const OpenedAddresses &) = delete;

    [[nodiscard]] const QStringList &opened() const { return m_opened; }

private:
    QStringList m_opened;
};

struct StartupCase
{
    const char *name;
    // Edits the patched assessment and the Mac's profile before the page is built; an empty body
    // keeps that baseline.
    std::function<void(CompatibilityAssessment &, HardwareProfile &)> change;
    // The route of the shipped installation guide the page must show.
    const char *route;
};

void PrintTo(const StartupCase &startupCase, std::ostream *out)
{
    *out << startupCase.name;
}

class TroubleshootingStartup : public ::testing::TestWithParam<StartupCase>
{
};

TEST_P(TroubleshootingStartup, ShowsTheStartupHelpOfTheMacsRoute)
{
    const StartupCase &startupCase = GetParam();
    CompatibilityAssessment assessment = patchedAssessment();
    HardwareProfile profile = macProfile("MacBookPro11,3", "11.7");
    startupCase.change(assessment, profile);
    PageHarness page(assessment, fivePlan(), profile);
    page.model().setSelectedTopic(QStringLiteral("boot"));
    TroubleshootingView view(page.model());
    showAt(view, 900);
    // Must be in place before a link is activated. Declared after the view, it is destroyed first
    // and takes its opener with it.
    OpenedAddresses browser;

    // The expected words come from the shared installation guide, so rewording the guide does not
    // break the test; what is pinned is which route the page picks.
    const InstallationGuide::Route &route = InstallationGuide::shared().route(QString::fromLatin1(startupCase.route));
    // The plan gives the boot topic two checks, but the page shows the startup help in their
    // place.
    EXPECT_FALSE(shownTexts(view).contains(QStringLiteral("Check first")));
    EXPECT_TRUE(shownSteps(view).isEmpty());
    auto *official = named<LinkButton>(view, QStringLiteral("startup-help-official"));
    ASSERT_NE(official, nullptr);
    EXPECT_TRUE(official->isExternal());
    official->activate();

    if (route.help) {
        EXPECT_EQ(official->title(), route.help->reference);
        EXPECT_EQ(browser.opened(), QStringList{route.help->url});
        // The code below opens the first two steps and reads their details, so fewer than two
        // would run past the end of the list.
        ASSERT_GE(route.help->steps.size(), 2);
        for (int position = 0; position < route.help->steps.size(); ++position) {
            // Object names count from 1 and the list from 0: position 0 is "startup-help-1".
            auto *disclosure = named<DisclosureButton>(view, QStringLiteral("startup-help-%1").arg(position + 1));
            ASSERT_NE(disclosure, nullptr) << position;
            EXPECT_EQ(disclosure->title(), route.help->steps.at(position).title);
            EXPECT_FALSE(shownTexts(view).contains(route.help->steps.at(position).detail));
        }
        // Several steps stay open at once.
        named<DisclosureButton>(view, QStringLiteral("startup-help-1"))->activate();
        named<DisclosureButton>(view, QStringLiteral("startup-help-2"))->activate();
        EXPECT_TRUE(shownTexts(view).contains(route.help->steps.at(0).detail));
        EXPECT_TRUE(shownTexts(view).contains(route.help->steps.at(1).detail));
    } else {
        // A route without startup help falls back to its own reference and address, says what is
        // missing and offers no numbered steps.
        EXPECT_EQ(official->title(), route.reference);
        EXPECT_EQ(browser.opened(), QStringList{route.url});
        EXPECT_TRUE(shownTexts(view).contains(route.missing));
        EXPECT_FALSE(has(view, QStringLiteral("startup-help-1")));
    }

    // The restart advice appears on either path and stays hidden until its own disclosure is
    // opened.
    auto *restarts = named<QLabel>(view, QStringLiteral("startup-restarts"));
    ASSERT_NE(restarts, nullptr);
    EXPECT_FALSE(restarts->isVisibleTo(&view));
    named<DisclosureButton>(view, QStringLiteral("startup-help-restarts"))->activate();
    EXPECT_TRUE(restarts->isVisibleTo(&view));
    EXPECT_EQ(restarts->text(), route.restart);
}

// Only an unchanged patched assessment gets the "oclp" help. A supported Mac gets "intel" once its
// architecture is known as x86_64, and "unknown" without that.
INSTANTIATE_TEST_SUITE_P(
    Cases, TroubleshootingStartup,
    ::testing::Values(StartupCase{"PatchedMacGetsThePatchersHelp", [](CompatibilityAssessment &, HardwareProfile &) {},
                                  "oclp"},
                      StartupCase{"SupportedIntelMac",
                                  [](CompatibilityAssessment &assessment, HardwareProfile &profile) {
                                      assessment.status = QStringLiteral("official");
                                      assessment.route = QStringLiteral("apple");
                                      profile.architecture = QStringLiteral("x86_64");
                                  },
                                  "intel"},
                      StartupCase{"SupportedMacOfUnknownArchitecture",
                                  [](CompatibilityAssessment &assessment, HardwareProfile &) {
                                      assessment.status = QStringLiteral("official");
                                      assessment.route = QStringLiteral("apple");
                                  },
                                  "unknown"},
                      StartupCase{"BlockedMacHasNoRoute",
                                  [](CompatibilityAssessment &assessment, HardwareProfile &profile) {
                                      assessment.status = QStringLiteral("blocked");
                                      // Setting the architecture shows that it is not enough by
                                      // itself: a blocked Mac still ends at "unknown".
                                      profile.architecture = QStringLiteral("x86_64");
                                  },
                                  "unknown"},
                      StartupCase{"CatalogOnlyHasNoRoute",
                                  [](CompatibilityAssessment &assessment, HardwareProfile &) {
                                      // Only the scope changes here, and that alone takes the
                                      // patched Mac from "oclp" to "unknown".
                                      assessment.assessmentScope = QStringLiteral("catalog-only");
                                  },
                                  "unknown"}),
    CaseName());

// --- Without a plan ---------------------------------------------------------------------------

TEST(TroubleshootingUnavailable, SaysWhyWithoutAPlanner)
{
    PageHarness page(patchedAssessment(), std::nullopt);
    ASSERT_EQ(page.model().planner(), nullptr);
    // The error is dereferenced below, so the test has to stop here if there is none.
    ASSERT_TRUE(page.model().plannerError().has_value());
    TroubleshootingView view(page.model());
    showAt(view, 900);

    auto *callout = view.findChild<Callout *>();
    ASSERT_NE(callout, nullptr);
    EXPECT_EQ(callout->titleLabel()->objectName(), QStringLiteral("planner-error"));
    EXPECT_EQ(callout->titleLabel()->text(), QStringLiteral("Troubleshooting is unavailable"));
    EXPECT_EQ(callout->messageLabel()->text(), *page.model().plannerError());
    EXPECT_TRUE(shownTexts(view).contains(QStringLiteral("Troubleshooting")));
    // The same width gives two columns when there is a plan.
    EXPECT_FALSE(view.isTwoColumn());
}

// An empty plan is not a missing one: the page keeps its title and introduction, with no rows in
// either column.
TEST(TroubleshootingUnavailable, APlanWithoutAdviceShowsOnlyTheTitle)
{
    PageHarness page(patchedAssessment(), planWith({}));
    TroubleshootingView view(page.model());
    showAt(view, 900);
    EXPECT_TRUE(view.findChildren<TopicRow *>().isEmpty());
    EXPECT_TRUE(has(view, QStringLiteral("topic-intro")));
    EXPECT_EQ(named<QLabel>(view, QStringLiteral("pane-title"))->text(), QStringLiteral("Troubleshooting"));
}

} // namespace
} // namespace corbelan::testing

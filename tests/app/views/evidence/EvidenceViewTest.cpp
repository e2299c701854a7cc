/*
 * Builds an EvidenceView on a prepared assessment and checks the texts, badges and links it shows,
 * finding widgets by object name or by the text a reader would see. The usual path is
 * patchedAssessment(), a change to some of its fields, a PageHarness that takes the result, and
 * then the view, so the change has to come before the harness. Two parameterized suites cover the
 * wording of the source rows and of the technical rows, one case per status word or absent value.
 * The remaining tests follow the page through navigation, preferences and a rescan, and the last
 * two start from a Mac profile instead of a prepared assessment.
 */
#include "views/evidence/EvidenceView.h"

#include "CaseName.h"
#include "app/views/ViewTesting.h"
#include "app/views/overview/OverviewTesting.h"
#include "compat/advice/VerdictPresentation.h"
#include "design/DisclosureButton.h"
#include "design/ExternalLink.h"
#include "design/LinkButton.h"
#include "design/ThemedLabel.h"
#include "views/common/BulletText.h"

#include <QLabel>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace corbelan::testing {
namespace {

// The text of the label named `identifier`, when the page has one.
std::optional<QString> labelText(const QWidget &page, const char *identifier)
{
    // The search goes through all descendants and does not ask whether the label is visible. An
    // empty optional therefore means that no such label exists, which is different from a label
    // with empty text.
    const auto *label = page.findChild<QLabel *>(QString::fromLatin1(identifier));
    return label ? std::optional<QString>(label->text()) : std::nullopt;
}

// The texts of every label the page shows (disclosed content only while it is open).
QStringList shownTexts(const QWidget &page)
{
    // The view is never shown in these tests, so isVisible() would be false for each label.
    // isVisibleTo() asks instead whether the label would appear once the page did, which leaves
    // out closed sections.
    QStringList texts;
    for (const QLabel *label : page.findChildren<QLabel *>()) {
        if (label->isVisibleTo(&page))
            texts << label->text();
    }
    return texts;
}

// Titles come in child order with duplicates kept, so a comparison also checks how often a link
// occurs. Links inside closed sections count too, unlike in shownTexts().
QStringList linkTitles(const QWidget &within)
{
    QStringList titles;
    for (const LinkButton *link : within.findChildren<LinkButton *>())
        titles << link->title();
    return titles;
}

// Records what the page hands to the browser instead of opening it.
class OpenedAddresses final
{
public:
    // The opener is set on the class, not on one link, so it applies to links of any page while
    // this object lives. The lambda keeps a pointer to this object.
    OpenedAddresses()
    {
        ExternalLink::setOpener([this](const QUrl &url) { m_opened << url.toString(); });
    }
    // Puts an empty opener back. Otherwise a link activated in a later test would write into the
    // destroyed list.
    ~OpenedAddresses() { ExternalLink::setOpener({}); }
    // A copy would not be the object the lambda writes to, and destroying it would clear the
    // opener while the first object still needs it.
    OpenedAddresses(const OpenedAddresses &) = delete;
    OpenedAddresses &operator=(const OpenedAddresses &) = delete;

    [[nodiscard]] const QStringList &opened() const { return m_opened; }

private:
    QStringList m_opened;
};

// The expected texts spell dates the American way, such as "Sep 15, 2025", so the locale is held
// as a member for the whole body of each test.
class EvidencePage : public ::testing::Test
{
protected:
    LocaleScope locale{americanEnglish()};
};

// --- The Apple, patcher and security rows -----------------------------------------------------

struct RowCase
{
    const char *name;
    // Applied to a fresh patchedAssessment() before the page is built, so cases cannot affect one
    // another.
    std::function<void(CompatibilityAssessment &)> change;
    // In these three expectations an empty optional means that the row must be absent, not that it
    // is blank.
    std::optional<QString> apple;
    std::optional<QString> patcher;
    std::optional<QString> security;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages
// instead of the raw bytes of the struct. It has to stay in the namespace of RowCase for that.
void PrintTo(const RowCase &rowCase, std::ostream *out)
{
    *out << rowCase.name;
}

// Dereferences without a check, so the assessment must still have its compatibility record. The
// case that resets the record does not call this.
CompatibilityRecord &record(CompatibilityAssessment &assessment)
{
    return *assessment.compatibility;
}

// Apple supports Tahoe, so the patcher is not needed and Apple's security listing counts.
void appleSupports(CompatibilityAssessment &assessment)
{
    // Both statuses change together because they feed different rows: the first gives the
    // "Supported" text and lets the security row appear, the second gives the "Not needed" text.
    record(assessment).apple.status = QStringLiteral("supported");
    record(assessment).oclp.status = QStringLiteral("not-needed");
}

// Texts shared by several cases. The two that name macOS Big Sur depend on the official ceiling in
// the assessment's catalog support, and the patcher text depends on its release 2.4.1 of
// 2025-09-15.
const QString kNotNeeded = QStringLiteral("Not needed — Apple supports this version");
const QString kCoveredByStable = QStringLiteral("Covered by Stable 2.4.1, Sep 15, 2025");
const QString kNotSupported = QStringLiteral("Not supported. Newest for this Mac: macOS Big Sur");
const QString kSupportedWithCeiling = QStringLiteral("Supported. Newest for this Mac: macOS Big Sur");
const QString kInLatestBatch =
    QStringLiteral("macOS Tahoe was in Apple’s latest security releases (26.3.1, Mar 10, 2026).");

// The parameter interface is mixed in separately so that the suite can keep EvidencePage as its
// fixture, and with it the locale.
class EvidenceRows : public EvidencePage, public ::testing::WithParamInterface<RowCase>
{
};

TEST_P(EvidenceRows, SayWhatEachSourceConcludes)
{
    const RowCase &rowCase = GetParam();
    CompatibilityAssessment assessment = patchedAssessment();
    rowCase.change(assessment);
    PageHarness page(assessment, planWith({}));
    // Stops here if the harness produced no assessment. Without this the cases that expect no rows
    // at all could pass on an empty page.
    ASSERT_TRUE(page.model().assessment().has_value());

    EvidenceView view(page.model(), *page.app.preferences);
    EXPECT_EQ(labelText(view, "evidence-apple"), rowCase.apple);
    EXPECT_EQ(labelText(view, "evidence-oclp"), rowCase.patcher);
    EXPECT_EQ(labelText(view, "evidence-security"), rowCase.security);
}

// The first case changes nothing and so records the starting point: not supported by Apple,
// covered by stable 2.4.1, no security row. The other cases are best read as differences from it.
// A security row is expected only in cases that call appleSupports(), and not in all of those.
INSTANTIATE_TEST_SUITE_P(
    Cases, EvidenceRows,
    ::testing::Values(
        RowCase{"NotSupportedNamesTheNewestForThisMac", [](CompatibilityAssessment &) {}, kNotSupported,
                kCoveredByStable, std::nullopt},
        RowCase{"SupportedWithTheNewestForThisMac", appleSupports, kSupportedWithCeiling, kNotNeeded, kInLatestBatch},
        RowCase{"SupportedWithoutCeilingReadsJustSupported",
                [](CompatibilityAssessment &assessment) {
                    // Support stays but the ceiling goes, so the sentence "Newest for this Mac"
                    // has nothing to name and the row shortens to "Supported".
                    appleSupports(assessment);
                    assessment.catalogSupport->officialCeiling.reset();
                },
                QStringLiteral("Supported"), kNotNeeded, kInLatestBatch},
        RowCase{"SupportedWithoutCatalogSupport",
                [](CompatibilityAssessment &assessment) {
                    // Here the whole catalog support is gone, not just its ceiling. The row must
                    // read the same as in the case above, so the page has to check both levels
                    // before it reads the ceiling.
                    appleSupports(assessment);
                    assessment.catalogSupport.reset();
                },
                QStringLiteral("Supported"), kNotNeeded, kInLatestBatch},
        RowCase{"BelowMinimum",
                [](CompatibilityAssessment &assessment) {
                    // This status has a fixed sentence. The ceiling is still present in the
                    // assessment but is not added to it.
                    record(assessment).apple.status = QStringLiteral("below-minimum");
                },
                QStringLiteral("Older than this Mac’s first supported macOS"), kCoveredByStable, std::nullopt},
        RowCase{"AppleWordsAreCaseSensitive",
                [](CompatibilityAssessment &assessment) {
                    // With a capital S the word matches no known status. The Apple row falls back
                    // to "Not established", and the security row stays away as well, because this
                    // does not count as support.
                    record(assessment).apple.status = QStringLiteral("Supported");
                },
                QStringLiteral("Not established in Tessary’s Apple data"), kCoveredByStable, std::nullopt},
        RowCase{"StableWithoutRelease",
                [](CompatibilityAssessment &assessment) { record(assessment).oclp.release.reset(); }, kNotSupported,
                QStringLiteral("Covered by a stable release"), std::nullopt},
        RowCase{"OnlyChannelStableIsStable",
                [](CompatibilityAssessment &assessment) {
                    // The channel is compared exactly: "Stable" is not "stable", so the same
                    // release 2.4.1 is now called a prerelease.
                    record(assessment).oclp.release->channel = QStringLiteral("Stable");
                },
                kNotSupported, QStringLiteral("Covered by Prerelease 2.4.1, Sep 15, 2025"), std::nullopt},
        RowCase{"PrereleaseStatusWithStableRelease",
                [](CompatibilityAssessment &assessment) {
                    // Status and channel disagree on purpose. The status picks the sentence "Only
                    // … covers it", and the channel picks the word "stable" inside it.
                    record(assessment).oclp.status = QStringLiteral("prerelease");
                },
                kNotSupported, QStringLiteral("Only stable 2.4.1, Sep 15, 2025 covers it"), std::nullopt},
        RowCase{"PrereleaseStatusWithBetaRelease",
                [](CompatibilityAssessment &assessment) {
                    // With the beta channel the release is called a prerelease. The version text
                    // "2.5.0 beta#1" is shown whole, and the stored date 2025-11-02 becomes "Nov
                    // 2, 2025".
                    record(assessment).oclp.status = QStringLiteral("prerelease");
                    record(assessment).oclp.release = PatcherRelease{
                        QStringLiteral("2.5.0 beta#1"), QStringLiteral("beta"), QStringLiteral("2025-11-02"), {}};
                },
                kNotSupported, QStringLiteral("Only prerelease 2.5.0 beta#1, Nov 2, 2025 covers it"), std::nullopt},
        RowCase{"PrereleaseStatusWithoutRelease",
                [](CompatibilityAssessment &assessment) {
                    // With no release to name, the sentence loses version and date but keeps its
                    // meaning.
                    record(assessment).oclp.status = QStringLiteral("prerelease");
                    record(assessment).oclp.release.reset();
                },
                kNotSupported, QStringLiteral("Only a prerelease covers it"), std::nullopt},
        RowCase{"BlockedWithRelease",
                [](CompatibilityAssessment &assessment) {
                    // A blocked target still names the release that would cover it, so the reader
                    // sees both the coverage and the obstacle.
                    record(assessment).oclp.status = QStringLiteral("blocked");
                },
                kNotSupported,
                QStringLiteral("Covered by Stable 2.4.1, Sep 15, 2025, but a documented issue blocks it"), std::nullopt},
        RowCase{"BlockedWithoutRelease",
                [](CompatibilityAssessment &assessment) {
                    // Without a release the blocked text changes to a sentence of its own instead
                    // of leaving a gap where the release would stand.
                    record(assessment).oclp.status = QStringLiteral("blocked");
                    record(assessment).oclp.release.reset();
                },
                kNotSupported, QStringLiteral("Blocked by a documented issue"), std::nullopt},
        RowCase{"UnknownPatcherStatusShowsTheReason",
                [](CompatibilityAssessment &assessment) {
                    // A status the page has no sentence for is replaced by the reason stored in
                    // the record, word for word.
                    record(assessment).oclp.status = QStringLiteral("retired");
                    record(assessment).oclp.reason = QStringLiteral("The patcher dropped this model in 2.3.");
                },
                kNotSupported, QStringLiteral("The patcher dropped this model in 2.3."), std::nullopt},
        RowCase{"UnknownPatcherStatusWithoutReason",
                [](CompatibilityAssessment &assessment) {
                    // The same unknown status with no reason set by this case ends at the last
                    // fallback, "Not established". The status word itself is not shown.
                    record(assessment).oclp.status = QStringLiteral("retired");
                },
                kNotSupported, QStringLiteral("Not established"), std::nullopt},
        RowCase{"SecurityBatchNamed",
                [](CompatibilityAssessment &assessment) {
                    // A named batch takes the place of the word "latest" in the sentence; version
                    // and date in brackets stay as they are.
                    appleSupports(assessment);
                    record(assessment).apple.security.batch = QStringLiteral("March 2026");
                },
                kSupportedWithCeiling, kNotNeeded,
                QStringLiteral("macOS Tahoe was in Apple’s March 2026 security releases (26.3.1, Mar 10, 2026).")},
        RowCase{"SecurityMissedWithoutPublishedFixes",
                [](CompatibilityAssessment &assessment) {
                    // An explicit false is what adds the closing clause about no published
                    // security fixes.
                    appleSupports(assessment);
                    record(assessment).apple.security.status = QStringLiteral("not-in-latest-batch");
                    record(assessment).apple.security.publishedCVEs = false;
                },
                kSupportedWithCeiling, kNotNeeded,
                QStringLiteral("macOS Tahoe wasn’t in Apple’s latest security releases. Last listed: 26.3.1, Mar 10, "
                               "2026, with no published security fixes.")},
        RowCase{"SecurityMissedFixesUnknown",
                [](CompatibilityAssessment &assessment) {
                    // The flag is left as the fixture has it. The clause is left off, so an
                    // unknown answer is not presented as "no fixes".
                    appleSupports(assessment);
                    record(assessment).apple.security.status = QStringLiteral("not-in-latest-batch");
                },
                kSupportedWithCeiling, kNotNeeded,
                QStringLiteral("macOS Tahoe wasn’t in Apple’s latest security releases. Last listed: 26.3.1, Mar 10, "
                               "2026.")},
        RowCase{"SecurityMissedWithPublishedFixes",
                [](CompatibilityAssessment &assessment) {
                    // An explicit true reads exactly like the unknown case above; the page does
                    // not claim published fixes either.
                    appleSupports(assessment);
                    record(assessment).apple.security.status = QStringLiteral("not-in-latest-batch");
                    record(assessment).apple.security.publishedCVEs = true;
                },
                kSupportedWithCeiling, kNotNeeded,
                QStringLiteral("macOS Tahoe wasn’t in Apple’s latest security releases. Last listed: 26.3.1, Mar 10, "
                               "2026.")},
        RowCase{"SecurityNameIsTheRecordsTarget",
                [](CompatibilityAssessment &assessment) {
                    // The name in the security sentence comes from the compatibility record's
                    // target name, with "macOS" put before it.
                    appleSupports(assessment);
                    record(assessment).targetName = QStringLiteral("Tahoe 26");
                },
                kSupportedWithCeiling, kNotNeeded,
                QStringLiteral("macOS Tahoe 26 was in Apple’s latest security releases (26.3.1, Mar 10, 2026).")},
        RowCase{"SecurityDateThatIsNotADateShownAsStored",
                [](CompatibilityAssessment &assessment) {
                    // Text that cannot be read as a date is shown as stored, so "March 2026"
                    // appears unchanged instead of making the row disappear.
                    appleSupports(assessment);
                    record(assessment).apple.security.date = QStringLiteral("March 2026");
                },
                kSupportedWithCeiling, kNotNeeded,
                QStringLiteral("macOS Tahoe was in Apple’s latest security releases (26.3.1, March 2026).")},
        RowCase{"SecurityWithoutDate",
                [](CompatibilityAssessment &assessment) {
                    // An absent date is treated differently from an unreadable one: the whole
                    // security row is dropped, while the Apple and patcher rows stay.
                    appleSupports(assessment);
                    record(assessment).apple.security.date.reset();
                },
                kSupportedWithCeiling, kNotNeeded, std::nullopt},
        RowCase{"SecurityWithoutLastListed",
                [](CompatibilityAssessment &assessment) {
                    // The last listed version is needed just as much as the date; without it there
                    // is no security row.
                    appleSupports(assessment);
                    record(assessment).apple.security.lastListed.reset();
                },
                kSupportedWithCeiling, kNotNeeded, std::nullopt},
        RowCase{"CatalogOnlyScopeHasNoSourceRows",
                [](CompatibilityAssessment &assessment) {
                    // The record is still complete and says that Apple supports the target. The
                    // scope alone must keep all three rows off the page.
                    appleSupports(assessment);
                    assessment.assessmentScope = QStringLiteral("catalog-only");
                },
                std::nullopt, std::nullopt, std::nullopt},
        RowCase{"NoCompatibilityRecordHasNoSourceRows",
                [](CompatibilityAssessment &assessment) { assessment.compatibility.reset(); }, std::nullopt,
                std::nullopt, std::nullopt}),
    CaseName());

// --- The rest of the page ---------------------------------------------------------------------

TEST_F(EvidencePage, ShowsTheResultForTheShownMacAndTarget)
{
    PageHarness page(patchedAssessment(), planWith({}));
    EvidenceView view(page.model(), *page.app.preferences);

    EXPECT_EQ(view.objectName(), QStringLiteral("evidence"));
    const QStringList texts = shownTexts(view);
    EXPECT_TRUE(texts.contains(QStringLiteral("Evidence & Sources")));
    EXPECT_TRUE(texts.contains(QStringLiteral("MacBook Pro (Retina, 15-inch, Late 2013) → macOS Tahoe")));
    EXPECT_EQ(labelText(view, "evidence-target"), QStringLiteral("macOS Tahoe"));
    // The expected label, summary and rationale are taken from the same fixture, so this test pins
    // where they appear and not how they are worded.
    EXPECT_TRUE(texts.contains(presentation(patchedAssessment()).label));
    EXPECT_EQ(labelText(view, "assessment-detail"), patchedAssessment().summary);
    EXPECT_EQ(labelText(view, "evidence-basis"), patchedAssessment().evidenceRationale);
    // The review date keeps its stored form in this line, while the technical details show the
    // same day as "Feb 14, 2026".
    EXPECT_EQ(labelText(view, "knowledge-revision"), QStringLiteral("Knowledge 2026.02 · reviewed 2026-02-14"));
    // No Apple release is listed for this Mac and Tahoe, so there is no "Apple supports" row.
    EXPECT_FALSE(texts.contains(QStringLiteral("Apple supports")));
}

TEST_F(EvidencePage, ListsEveryFindingWithItsBadgeAndLinks)
{
    // Three findings are added behind the two that the fixture brings. They cover a source id that
    // leads to no source, one id listed twice, and a severity word the page does not know.
    CompatibilityAssessment assessment = patchedAssessment();
    record(assessment)
        .oclp.findings.append({
            CompatibilityFinding{"t2", "blocker", "No T2 support", "The patcher cannot boot this Mac.", {"missing-id"}},
            CompatibilityFinding{
                "sip", "requirement", "Lower SIP", "Root patches need it.", {"oclp-models", "oclp-models"}},
            CompatibilityFinding{"odd", "advisory", "Odd severity", "Anything else reads as a limitation.", {}},
        });
    PageHarness page(assessment, planWith({}));
    EvidenceView view(page.model(), *page.app.preferences);

    // The unknown id gives no link, the repeated id gives two links because duplicates are not
    // merged, and "advisory" gets the LIMITATION badge.
    const struct
    {
        const char *id;
        const char *badge;
        QStringList links;
    } expected[] = {
        {"graphics-without-metal", "LIMITATION", {"Dortania: Supported Models"}},
        {"fusion-drive", "CHECK", {"Dortania: Post-Install"}},
        {"t2", "BLOCKER", {}},
        {"sip", "REQUIRED", {"Dortania: Supported Models", "Dortania: Supported Models"}},
        {"odd", "LIMITATION", {}},
    };
    for (const auto &finding : expected) {
        // Badge and links are looked up inside the finding's own widget, so another finding with
        // the same badge cannot satisfy the check.
        const auto *entry = view.findChild<QWidget *>(QStringLiteral("evidence-finding-") + finding.id);
        ASSERT_NE(entry, nullptr) << finding.id;
        EXPECT_TRUE(shownTexts(*entry).contains(QString::fromLatin1(finding.badge))) << finding.id;
        EXPECT_EQ(linkTitles(*entry), finding.links) << finding.id;
    }
    EXPECT_TRUE(shownTexts(view).contains(QStringLiteral("Things to check or work around")));
}

TEST_F(EvidencePage, ListsTheConflictsAndTheCautiousReading)
{
    PageHarness page(patchedAssessment(), planWith({}));
    EvidenceView view(page.model(), *page.app.preferences);

    // The conflict's id forms the end of the label name, in the same way as for findings.
    EXPECT_EQ(labelText(view, "evidence-conflict-wifi"),
              QStringLiteral("The sources disagree on Wi-Fi after root patches."));
    const QStringList texts = shownTexts(view);
    EXPECT_TRUE(texts.contains(QStringLiteral("Where the sources disagree")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Tessary uses the more cautious reading.")));
}

TEST_F(EvidencePage, LeavesOutFindingsAndConflictsBeyondTheReportedHardware)
{
    // The fixture's findings and its Wi-Fi conflict stay in the assessment. Only the scope
    // changes, so their absence below is the page's own decision.
    CompatibilityAssessment assessment = patchedAssessment();
    assessment.assessmentScope = QStringLiteral("catalog-only");
    // Two official paths, so that the joined text "macOS Big Sur, macOS Catalina" checks order and
    // separator. The version numbers 11 and 10.15 are not part of it.
    assessment.officialPaths = {OfficialPath{11, QStringLiteral("Big Sur"), {}, {}, false},
                                OfficialPath{10.15, QStringLiteral("Catalina"), {}, {}, false}};
    PageHarness page(assessment, planWith({}));
    EvidenceView view(page.model(), *page.app.preferences);

    // findChild() also finds hidden widgets, so a null result means that the entry was not built,
    // not merely that it is hidden.
    EXPECT_EQ(view.findChild<QWidget *>(QStringLiteral("evidence-finding-graphics-without-metal")), nullptr);
    EXPECT_EQ(view.findChild<QWidget *>(QStringLiteral("evidence-conflict-wifi")), nullptr);
    const QStringList texts = shownTexts(view);
    EXPECT_FALSE(texts.contains(QStringLiteral("Things to check or work around")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Where the sources disagree")));
    // What does not depend on the patcher's evidence stays.
    EXPECT_TRUE(texts.contains(QStringLiteral("macOS Big Sur, macOS Catalina")));
    EXPECT_EQ(labelText(view, "evidence-target"), QStringLiteral("macOS Tahoe"));
    EXPECT_TRUE(labelText(view, "evidence-basis").has_value());
}

TEST_F(EvidencePage, SourceLinksOpenOnlySecureAddresses)
{
    // One address that may open, followed by four that may not: plain http, a capitalized scheme,
    // a script and a text that is no valid address although it begins with https.
    CompatibilityAssessment assessment = patchedAssessment();
    assessment.sources = {source("secure", "Secure page", "https://dortania.github.io/models"),
                          source("plain", "Plain page", "http://example.org/models"),
                          source("shouting", "Capital scheme", "HTTPS://example.org/models"),
                          source("script", "Script", "javascript:alert(1)"),
                          source("garbled", "Not an address", "https://exa mple.org/%")};
    PageHarness page(assessment, planWith({}));
    EvidenceView view(page.model(), *page.app.preferences);
    // Has to exist before the first activate() below, or the link would go to the opener set
    // before.
    OpenedAddresses browser;

    QStringList titles;
    for (LinkButton *link : view.findChildren<LinkButton *>()) {
        // Links within the app, such as the back link, are skipped because activating them would
        // change the section while the loop is running.
        if (!link->isExternal())
            continue;
        // The title is noted before the activation, so it is kept even when the link refuses to
        // open.
        titles << link->title();
        link->activate();
    }
    // Shows that the refused source is still listed on the page. The refusal happens when the link
    // is activated, not by leaving the source out.
    EXPECT_TRUE(titles.contains(QStringLiteral("Capital scheme")));
    // Compares the whole list, so one extra opened address fails the test as surely as an absent
    // one.
    EXPECT_EQ(browser.opened(), QStringList{QStringLiteral("https://dortania.github.io/models")});
}

TEST_F(EvidencePage, WithoutSourcesSaysSoAndKeepsTheKnowledgeLine)
{
    // The findings keep their source ids, which now lead nowhere. The review date is replaced by
    // text that is not in ISO form and must be shown unchanged.
    CompatibilityAssessment assessment = patchedAssessment();
    assessment.sources.clear();
    assessment.reviewedAt = QStringLiteral("14 February 2026");
    PageHarness page(assessment, planWith({}));
    EvidenceView view(page.model(), *page.app.preferences);

    EXPECT_TRUE(
        shownTexts(view).contains(QStringLiteral("No source documents apply to this scenario in Tessary’s catalog.")));
    EXPECT_EQ(labelText(view, "knowledge-revision"), QStringLiteral("Knowledge 2026.02 · reviewed 14 February 2026"));
    // Findings whose sources are all unknown are still listed, without links.
    const auto *finding = view.findChild<QWidget *>(QStringLiteral("evidence-finding-graphics-without-metal"));
    ASSERT_NE(finding, nullptr);
    EXPECT_TRUE(linkTitles(*finding).isEmpty());
}

TEST_F(EvidencePage, BackLinkReturnsToTheSectionItCameFrom)
{
    PageHarness page(patchedAssessment(), planWith({}));
    // The first view is built before any navigation and must offer the way back to Overview. Its
    // block ends before the section changes, so the second view is the only one following the
    // model from then on.
    AppModel &model = page.model();
    {
        EvidenceView view(model, *page.app.preferences);
        auto *back = view.findChild<LinkButton *>(QStringLiteral("evidence-back-overview"));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->title(), QStringLiteral("← Back to Overview"));
    }

    // The back link goes to the section that was open before Evidence, here Health. The link's
    // object name carries that section, which is why each lookup uses a different name.
    model.setSection(AppSection::Health);
    model.setSection(AppSection::Evidence);
    EvidenceView view(model, *page.app.preferences);
    auto *back = view.findChild<LinkButton *>(QStringLiteral("evidence-back-health"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->title(), QStringLiteral("← Back to Health"));
    EXPECT_FALSE(back->isExternal());

    // The pointer is not used after this, since navigation may make the page replace its link. The
    // last check looks the link up again.
    back->activate();
    EXPECT_EQ(model.navigation().section(), AppSection::Health);

    // Come back from another section while the page stands: it follows the navigation family.
    model.setSection(AppSection::Downloads);
    model.setSection(AppSection::Evidence);
    // No event loop runs in the test, so updates the page has queued are delivered here before the
    // new link is looked up.
    QCoreApplication::sendPostedEvents();
    EXPECT_NE(view.findChild<LinkButton *>(QStringLiteral("evidence-back-downloads")), nullptr);
}

TEST_F(EvidencePage, TechnicalDetailsStartAsThePreferenceSaysAndToggle)
{
    PageHarness page(patchedAssessment(), planWith({}));
    // Serves as the marker for the technical section: this text is visible when the section is
    // open and not when it is closed.
    const QString scope = QStringLiteral("Assessed for the reported model and macOS");
    {
        // With the preference untouched the section starts closed. Activating the disclosure
        // button must change both the state the view reports and the visible texts.
        EvidenceView view(page.model(), *page.app.preferences);
        EXPECT_FALSE(view.technicalExpanded());
        EXPECT_FALSE(shownTexts(view).contains(scope));
        auto *disclosure = view.findChild<DisclosureButton *>(QStringLiteral("evidence-technical"));
        ASSERT_NE(disclosure, nullptr);
        disclosure->activate();
        EXPECT_TRUE(view.technicalExpanded());
        EXPECT_TRUE(shownTexts(view).contains(scope));
    }

    // Set between the two views, because this part checks how a new view starts and not how an
    // existing one reacts.
    page.app.preferences->setShowTechnicalDetails(true);
    EvidenceView view(page.model(), *page.app.preferences);
    EXPECT_TRUE(view.technicalExpanded());
    const QStringList texts = shownTexts(view);
    EXPECT_TRUE(texts.contains(QStringLiteral("experimental · oclp-stable")));
    EXPECT_TRUE(texts.contains(scope));
    EXPECT_TRUE(texts.contains(QStringLiteral("Reported by macOS (not independently verified)")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Recognized")));
    EXPECT_EQ(labelText(view, "catalog-reference-ceiling"),
              QStringLiteral("MacBook Pro (Retina, 15-inch, Late 2013) (MacBookPro11,3)"));
    EXPECT_TRUE(texts.contains(QStringLiteral("macOS 10.8.5")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Feb 14, 2026")));

    // The limitations, then the findings that are checks, as bullets.
    QStringList bullets;
    // Bullets are gathered in child order and compared as a whole, so order and number both count.
    // The fusion-drive check appears with title and detail joined into one text, while the
    // graphics limitation is not among the bullets.
    for (const BulletText *bullet : view.findChildren<BulletText *>())
        bullets << bullet->textLabel()->text();
    EXPECT_EQ(bullets, (QStringList{QStringLiteral("Tessary cannot see the Mac’s firmware password."),
                                    QStringLiteral("Check the startup disk. Fusion drives need to be split first.")}));
}

// The first three words go into the assessment; the three texts are what the page must make of
// them.
struct TechnicalCase
{
    const char *name;
    const char *scope;
    const char *identity;
    const char *installed;
    // The expected texts are QStrings because they contain dashes and curly apostrophes, which are
    // read as UTF-8. The input words are plain ASCII, so fromLatin1() is enough for them.
    QString scopeText;
    QString identityText;
    QString installedText;
};

void PrintTo(const TechnicalCase &technicalCase, std::ostream *out)
{
    *out << technicalCase.name;
}

class EvidenceTechnicalRows : public EvidencePage, public ::testing::WithParamInterface<TechnicalCase>
{
};

TEST_P(EvidenceTechnicalRows, NameTheEnginesWordsOrFallBack)
{
    const TechnicalCase &technicalCase = GetParam();
    CompatibilityAssessment assessment = patchedAssessment();
    assessment.assessmentScope = QString::fromLatin1(technicalCase.scope);
    assessment.identityStatus = QString::fromLatin1(technicalCase.identity);
    assessment.currentOSStatus = QString::fromLatin1(technicalCase.installed);
    PageHarness page(assessment, planWith({}));
    // Set before the view is built so that the section starts open; shownTexts() would otherwise
    // leave these rows out.
    page.app.preferences->setShowTechnicalDetails(true);
    EvidenceView view(page.model(), *page.app.preferences);

    const QStringList texts = shownTexts(view);
    EXPECT_TRUE(texts.contains(technicalCase.scopeText));
    EXPECT_TRUE(texts.contains(technicalCase.identityText));
    EXPECT_TRUE(texts.contains(technicalCase.installedText));
}

// The case UnknownWordsFallBack shows that the fallbacks differ. "Reported-Hardware" fails on its
// capitals and reads as unavailable, "self-reported" also becomes "Unavailable", but an unknown
// word for the installed system, "someday", is shown as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, EvidenceTechnicalRows,
    ::testing::Values(TechnicalCase{"CatalogOnlyConflictingMissing", "catalog-only", "conflicting", "missing",
                                    "Catalog reference only — this Mac’s details are incomplete or inconsistent",
                                    "Conflicting — local sources disagree", "Missing"},
                      TechnicalCase{"UnavailableInvalid", "unavailable", "unavailable", "invalid",
                                    "Unavailable — model not in Tessary’s catalog", "Unavailable",
                                    "Not a valid version"},
                      TechnicalCase{"UnknownWordsFallBack", "Reported-Hardware", "self-reported", "someday",
                                    "Unavailable — model not in Tessary’s catalog", "Unavailable", "someday"},
                      TechnicalCase{"OutsideTheCatalog", "reported-hardware", "reported", "uncatalogued",
                                    "Assessed for the reported model and macOS",
                                    "Reported by macOS (not independently verified)", "Outside this knowledge package"},
                      TechnicalCase{"BelowMinimum", "reported-hardware", "reported", "below-minimum",
                                    "Assessed for the reported model and macOS",
                                    "Reported by macOS (not independently verified)",
                                    "Older than the model’s first supported macOS"}),
    CaseName());

TEST_F(EvidencePage, RedrawsWhenTheAssessmentChanges)
{
    PageHarness page(patchedAssessment(), planWith({}));
    EvidenceView view(page.model(), *page.app.preferences);
    // The label must exist first, or its disappearance after the scan would prove nothing.
    ASSERT_TRUE(labelText(view, "evidence-target").has_value());

    // A scan takes the current assessment away until it finishes. The first deliver() lets the
    // page notice that, settle() completes the scan, and the second deliver() brings the new
    // result to the page.
    page.model().scan();
    deliver();
    EXPECT_FALSE(labelText(view, "evidence-target").has_value());
    page.app.settle();
    deliver();
    EXPECT_EQ(labelText(view, "evidence-target"), QStringLiteral("macOS Tahoe"));
}

// Through the shipped knowledge package: a model the catalog does not know gets no target, and
// the page says so instead of "macOS No target".
TEST_F(EvidencePage, UnknownModelWithoutTargetNamesNoRelease)
{
    AppModelHarness harness;
    // The profile goes through the real catalog here, so the assessment is computed and not
    // prepared by hand.
    startShipped(harness, macProfile("Mac99,99", "15.7"));
    ASSERT_TRUE(harness.model->assessment().has_value());
    EvidenceView view(*harness.model, *harness.preferences);

    EXPECT_EQ(labelText(view, "evidence-target"), QStringLiteral("No target"));
    EXPECT_EQ(labelText(view, "assessment-detail"),
              QStringLiteral("Tessary has no compatibility facts for Mac99,99. No verdict is given."));
    const QStringList texts = shownTexts(view);
    // The catalog has no name for this model, so the identifier itself stands in the heading.
    EXPECT_TRUE(texts.contains(QStringLiteral("Mac99,99")));
    // contains() on the list compares whole labels. The loop searches inside each text, so the
    // wrong wording is also caught as part of a longer line.
    for (const QString &text : texts)
        EXPECT_FALSE(text.contains(QLatin1String("macOS No target"))) << text.toStdString();
}

// A model typed in by hand reaches the engine as "reported", but nothing on this Mac reported it.
TEST_F(EvidencePage, HandEnteredModelIsNotReportedByMacOS)
{
    AppModelHarness harness;
    // The Mac itself is an iMac20,2, so the model typed in below clearly differs from what was
    // detected.
    startShipped(harness, macProfile("iMac20,2", "15.7"));
    harness.preferences->setShowTechnicalDetails(true);
    // The drafts take effect with applyManual(), and settle() lets the new assessment finish
    // before the page is built.
    harness.model->navigation().setDraftModel(QStringLiteral("MacBookPro11,3"));
    harness.model->navigation().setDraftOS(QStringLiteral("11.7"));
    harness.model->applyManual();
    harness.settle();
    // Without this check a failed manual entry would leave the page describing the detected iMac,
    // and the text checks below would be misleading.
    ASSERT_TRUE(harness.model->manual());
    EvidenceView view(*harness.model, *harness.preferences);

    const QStringList texts = shownTexts(view);
    EXPECT_TRUE(texts.contains(QStringLiteral("Entered manually — not verified")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Reported by macOS (not independently verified)")));
}

} // namespace
} // namespace corbelan::testing

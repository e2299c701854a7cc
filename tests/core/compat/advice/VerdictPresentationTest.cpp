/*
 * Checks how a compatibility assessment becomes the verdict shown to the user. Table rows fill an
 * assessment with status words and version numbers, and one body compares the complete result of
 * presentation. The checks on identity, scope and installed system come before the status word, so
 * an “official” status does not help when one of them fails. Further tests cover which findings
 * are worth showing, the tone given to a route, and the fixed vocabulary of kinds and
 * destinations.
 */
#include "compat/advice/VerdictPresentation.h"

#include "compat/engine/CompatibilityAssessment.h"

#include "CaseName.h"

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

// The scope under which support verdicts and findings count. With “catalog-only” in its place, the
// official and experimental rows fall to Insufficient and keyFindings returns nothing.
const char *const kScoped = "reported-hardware";

// The input words are plain ASCII and go through fromLatin1. The expected texts are UTF-16 because
// they hold characters such as “·”, “’” and “…”.
struct VerdictCase
{
    const char *name;
    const char *identityStatus;
    const char *scope;
    const char *currentOSStatus;
    const char *status;
    // Empty means that no route is given, which is not the same input as the word “none”. The
    // blocked rows use one of each and expect the same label.
    std::optional<QString> route;
    // An empty version does not by itself ask for confirmation; currentOSStatus decides that. With
    // “known” and no version, an official verdict is Supported, since there is nothing to match
    // against the target.
    std::optional<double> currentOs;
    std::optional<double> targetMajor;
    VerdictKind kind;
    Tone tone;
    const char16_t *label;
    const char16_t *actionTitle;
    NextDestination destination;
    // Expected only with the reported-hardware scope and a recognised status: it is false in the
    // catalog-only rows, and also in the scoped rows that end in Insufficient or stop at the
    // identity or system check.
    bool showsReportedCeiling;
};

class PresentationTest : public ::testing::TestWithParam<VerdictCase>
{
};

// Only the fields named in the row are set on the assessment; the rest keep their defaults, so the
// outcome depends on these seven inputs.
TEST_P(PresentationTest, FirstMatchingRowDecides)
{
    const VerdictCase &c = GetParam();
    CompatibilityAssessment assessment;
    assessment.identityStatus = QString::fromLatin1(c.identityStatus);
    assessment.assessmentScope = QString::fromLatin1(c.scope);
    assessment.currentOSStatus = QString::fromLatin1(c.currentOSStatus);
    assessment.status = QString::fromLatin1(c.status);
    assessment.route = c.route;
    assessment.currentOs = c.currentOs;
    assessment.targetMajor = c.targetMajor;

    // The verdict is compared as one value, so a change in any of its six parts fails the row.
    const VerdictPresentation expected{c.kind,
                                       c.tone,
                                       QString::fromUtf16(c.label),
                                       QString::fromUtf16(c.actionTitle),
                                       c.destination,
                                       c.showsReportedCeiling};
    EXPECT_EQ(presentation(assessment), expected);
}

// In the experimental rows only the prerelease route changes the label. An empty route gets the
// same label as the stable one.
const QString kStable = QStringLiteral("oclp-stable");
const QString kPrerelease = QStringLiteral("oclp-prerelease");
const QString kApple = QStringLiteral("apple");

using K = VerdictKind;
using D = NextDestination;

// Installed and Supported share the status “official” and are told apart by the versions: 14 with
// target 14 is Installed, 13 with target 14 is Supported. Words must match by case, so “Known”
// asks for confirmation and “Official” ends as Insufficient. Blocked and downgrade keep their kind
// under “catalog-only”, unlike official and experimental. The first row has equal versions and an
// official status, so it would look installed if identity were not checked first.
INSTANTIATE_TEST_SUITE_P(
    Rows, PresentationTest,
    ::testing::Values(
        // Row 1 comes first even for an official verdict on an unavailable scope.
        VerdictCase{"conflicting_identity", "conflicting", "unavailable", "known", "official", kApple, 14, 14,
                    K::IdentityConflict, Tone::Caution, u"Confirm which Mac this is", u"Confirm Mac Details…",
                    D::ConfirmDetails, false},
        VerdictCase{"unavailable_scope", "reported", "unavailable", "known", "official", kApple, 13, 14,
                    K::UnknownModel, Tone::Neutral, u"Mac not in Tessary’s catalog", u"Enter Model Details…",
                    D::ConfirmDetails, false},
        // No model identifier was read: the model is unknown, not missing from the catalog.
        VerdictCase{"unavailable_identity", "unavailable", kScoped, "known", "official", kApple, 13, 14,
                    K::UnknownModel, Tone::Neutral, u"Mac model unknown", u"Enter Model Details…", D::ConfirmDetails,
                    false},
        VerdictCase{"os_missing", "reported", kScoped, "missing", "official", kApple, std::nullopt, 14,
                    K::NeedsOSConfirmation, Tone::Caution, u"Installed macOS needs confirmation",
                    u"Confirm Mac Details…", D::ConfirmDetails, false},
        VerdictCase{"os_status_unknown_word", "reported", kScoped, "Known", "official", kApple, 13, 14,
                    K::NeedsOSConfirmation, Tone::Caution, u"Installed macOS needs confirmation",
                    u"Confirm Mac Details…", D::ConfirmDetails, false},
        VerdictCase{"official_installed", "reported", kScoped, "known", "official", kApple, 14, 14.0, K::Installed,
                    Tone::Positive, u"Supported by Apple · Installed", u"Back Up and Prepare", D::Preparation, true},
        VerdictCase{"official_upgrade", "reported", kScoped, "known", "official", kApple, 13, 14, K::Supported,
                    Tone::Positive, u"Supported by Apple", u"Plan This Upgrade", D::Preparation, true},
        VerdictCase{"official_without_current_os", "reported", kScoped, "known", "official", kApple, std::nullopt, 14,
                    K::Supported, Tone::Positive, u"Supported by Apple", u"Plan This Upgrade", D::Preparation, true},
        VerdictCase{"experimental_stable", "reported", kScoped, "known", "experimental", kStable, 12, 14,
                    K::Experimental, Tone::Caution, u"Not supported by Apple · OpenCore Legacy Patcher",
                    u"Review Risks and Prepare", D::Preparation, true},
        VerdictCase{"experimental_prerelease", "reported", kScoped, "known", "experimental", kPrerelease, 12, 15,
                    K::Experimental, Tone::Caution, u"Not supported by Apple · OCLP prerelease only",
                    u"Review Risks and Prepare", D::Preparation, true},
        VerdictCase{"experimental_without_route", "reported", kScoped, "known", "experimental", std::nullopt, 12, 15,
                    K::Experimental, Tone::Caution, u"Not supported by Apple · OpenCore Legacy Patcher",
                    u"Review Risks and Prepare", D::Preparation, true},
        VerdictCase{"blocked_scoped", "reported", kScoped, "known", "blocked", QStringLiteral("none"), 12, 15,
                    K::Blocked, Tone::Critical, u"No supported route", u"See Why", D::Evidence, true},
        VerdictCase{"blocked_catalog_only", "reported", "catalog-only", "known", "blocked", std::nullopt, 12, 15,
                    K::Blocked, Tone::Critical, u"No supported route", u"See Why", D::Evidence, false},
        VerdictCase{"downgrade_with_patcher", "reported", kScoped, "known", "downgrade", kStable, 14, 12, K::Downgrade,
                    Tone::Caution, u"Earlier version · Requires OpenCore Legacy Patcher", u"Plan the Downgrade",
                    D::Preparation, true},
        VerdictCase{"downgrade_apple", "reported", kScoped, "known", "downgrade", kApple, 14, 12, K::Downgrade,
                    Tone::Caution, u"Earlier version · Needs a recovery plan", u"Plan the Downgrade", D::Preparation,
                    true},
        // Without the scope the patcher route does not make OpenCore a requirement.
        VerdictCase{"downgrade_stable_catalog_only", "reported", "catalog-only", "known", "downgrade", kStable, 14, 12,
                    K::Downgrade, Tone::Caution, u"Earlier version · Needs a recovery plan", u"Plan the Downgrade",
                    D::Preparation, false},
        VerdictCase{"official_catalog_only", "reported", "catalog-only", "known", "official", kApple, 13, 14,
                    K::Insufficient, Tone::Neutral, u"Not established", u"See What’s Missing", D::Evidence, false},
        VerdictCase{"experimental_catalog_only", "reported", "catalog-only", "known", "experimental", kStable, 12, 14,
                    K::Insufficient, Tone::Neutral, u"Not established", u"See What’s Missing", D::Evidence, false},
        VerdictCase{"status_in_upper_case", "reported", kScoped, "known", "Official", kApple, 13, 14, K::Insufficient,
                    Tone::Neutral, u"Not established", u"See What’s Missing", D::Evidence, false},
        VerdictCase{"status_unknown", "reported", kScoped, "known", "unknown", std::nullopt, 13, 14, K::Insufficient,
                    Tone::Neutral, u"Not established", u"See What’s Missing", D::Evidence, false}),
    CaseName());

// Title and detail are the same for all findings, so two of them differ only by id and severity
// when they are compared as whole values.
CompatibilityFinding finding(const char *id, const char *severity)
{
    return {
        QString::fromLatin1(id), QString::fromLatin1(severity), QStringLiteral("Title"), QStringLiteral("Detail"), {}};
}

TEST(KeyFindingsTest, KeepsEverythingButChecksInRecordOrderOnlyForTheReportedHardware)
{
    CompatibilityAssessment assessment;
    assessment.assessmentScope = QString::fromLatin1(kScoped);
    // The scope is already the right one here, so the absent record alone makes the list empty.
    EXPECT_TRUE(keyFindings(assessment).isEmpty()) << "no compatibility record";

    CompatibilityRecord record;
    // The two “check” entries sit in the middle and at the end. Removing them leaves four findings
    // in the recorded order; “Check” with a capital is a different word and stays.
    record.oclp.findings = {finding("wifi", "limitation"), finding("sip", "check"), finding("gpu", "blocker"),
                            finding("usb", "requirement"), finding("odd", "Check"), finding("fv", "check")};
    assessment.compatibility = record;
    EXPECT_EQ(keyFindings(assessment),
              (QList<CompatibilityFinding>{finding("wifi", "limitation"), finding("gpu", "blocker"),
                                           finding("usb", "requirement"), finding("odd", "Check")}));

    // The record stays in place and only the scope changes, which shows that the scope alone can
    // hide the findings.
    assessment.assessmentScope = QStringLiteral("catalog-only");
    EXPECT_TRUE(keyFindings(assessment).isEmpty());
}

// The whole word has to match. “oclp-nightly” shares its prefix with two caution routes and
// “Apple” differs from “apple” only by case, yet both are Neutral.
TEST(OptionToneTest, FollowsTheRouteWordExactly)
{
    const std::pair<const char *, Tone> cases[] = {
        {"apple", Tone::Positive},       {"oclp-stable", Tone::Caution}, {"oclp-prerelease", Tone::Caution},
        {"none", Tone::Critical},        {"Apple", Tone::Neutral},       {"", Tone::Neutral},
        {"oclp-nightly", Tone::Neutral},
    };
    for (const auto &[route, expected] : cases) {
        MacOSOption option;
        option.route = QString::fromLatin1(route);
        // The route goes into the message because the loop runs through the cases in one test, and
        // a bare tone mismatch would not name the failing one.
        EXPECT_EQ(tone(option), expected) << route;
    }
}

// List equality takes account of order, so moving, adding or removing a kind fails this test until
// the expected list is changed as well.
TEST(VerdictVocabularyTest, KindsInCaseOrderAndDestinationRawTexts)
{
    EXPECT_EQ(allVerdictKinds(),
              (QList<VerdictKind>{K::Installed, K::Supported, K::Experimental, K::Blocked, K::Downgrade,
                                  K::Insufficient, K::UnknownModel, K::NeedsOSConfirmation, K::IdentityConflict}));
    // The lookup returns an optional, and an empty one never equals a plain value, so this line
    // also proves that the text was found. An unlisted text gives an empty result and not some
    // default destination.
    EXPECT_EQ(nextDestinationTable().fromRaw(QStringLiteral("confirmDetails")), D::ConfirmDetails);
    EXPECT_EQ(nextDestinationTable().fromRaw(QStringLiteral("settings")), std::nullopt);
}

} // namespace

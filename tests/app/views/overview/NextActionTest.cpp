/*
 * Pins the rules that turn a compatibility assessment and the state of the installer USB into the
 * next step offered to the user. Each table row is built into an assessment, or into none at all,
 * and handed to `NextAction::from`; the resulting kind, title and USB flag are then compared with
 * the row. The rows follow the order of the rules, and the first rule that matches decides, so
 * several rows would also satisfy a later rule.
 */
#include "views/overview/NextAction.h"

#include "CaseName.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using Kind = NextAction::Kind;

struct Case
{
    const char *name;
    // When false, the rule gets no assessment at all and the scope, status, versions and route of
    // the row are not used.
    bool hasAssessment;
    const char *scope;
    const char *status;
    // On target means that this equals `targetMajor` and both are known. Two empty optionals
    // compare equal in C++, yet the last row expects an upgrade plan for them.
    std::optional<double> currentOs;
    std::optional<double> targetMajor;
    std::optional<QString> route;
    bool usbReady;
    Kind kind;
    const char *title;
    // Not a copy of `usbReady`: the catalog-only and blocked rows have a ready USB and still
    // expect no check.
    bool checkUSB;
};

void PrintTo(const Case &nextCase, std::ostream *out)
{
    *out << nextCase.name;
}

CompatibilityAssessment assessmentOf(const Case &nextCase)
{
    // Fields not assigned below keep their defaults, so a rule that reads another field needs it
    // added to `Case` and here.
    CompatibilityAssessment assessment;
    assessment.assessmentScope = QString::fromUtf8(nextCase.scope);
    assessment.status = QString::fromUtf8(nextCase.status);
    assessment.currentOs = nextCase.currentOs;
    assessment.targetMajor = nextCase.targetMajor;
    assessment.route = nextCase.route;
    return assessment;
}

class NextActionRule : public ::testing::TestWithParam<Case>
{
};

TEST_P(NextActionRule, FirstMatchingRowDecidesTitleAndStep)
{
    const Case &nextCase = GetParam();
    const std::optional<CompatibilityAssessment> assessment =
        nextCase.hasAssessment ? std::optional(assessmentOf(nextCase)) : std::nullopt;

    const NextAction action = NextAction::from(assessment, nextCase.usbReady);

    EXPECT_EQ(action.kind, nextCase.kind);
    EXPECT_EQ(action.title, QString::fromUtf8(nextCase.title));
    EXPECT_EQ(action.checkUSB, nextCase.checkUSB);
}

// The route separates rules 3 and 4: with 14 installed and 14 as target, the patcher route leads
// to the post-install steps and the Apple route to the updates.
const QString kPatcher = QStringLiteral("oclp-stable");
const QString kApple = QStringLiteral("apple");

// Neighbouring rows show which input tips the decision. From 14 to 15 by Apple's route, a ready
// USB gives "Continue with Installer USB" and none gives "Plan an Upgrade". The blocked row has a
// ready USB and a newer target, and the row with an empty status has 15 on both sides, yet the
// missing route or status wins over both. Moving a rule up or down changes these results.
INSTANTIATE_TEST_SUITE_P(Overview, NextActionRule,
                         ::testing::Values(
                             // 1: the verdict does not rest on the reported hardware, whatever its status.
                             Case{"catalogOnlyScopeConfirmsDetails", true, "catalog-only", "official", 14, 15, kApple,
                                  true, Kind::ConfirmDetails, "Confirm Mac Details", false},
                             Case{"noAssessmentConfirmsDetails", false, "", "", std::nullopt, std::nullopt,
                                  std::nullopt, false, Kind::ConfirmDetails, "Confirm Mac Details", false},
                             // 2: no route.
                             Case{"blockedReviewsCompatibility", true, "reported-hardware", "blocked", 15, 26,
                                  std::nullopt, true, Kind::ReviewCompatibility, "Review Compatibility", false},
                             Case{"emptyStatusReviewsCompatibility", true, "reported-hardware", "", 15, 15, kApple,
                                  false, Kind::ReviewCompatibility, "Review Compatibility", false},
                             // 3: on target through the patcher; the USB is checked only when one matches.
                             Case{"onPatchedTargetReviewsPostInstall", true, "reported-hardware", "experimental", 14,
                                  14, kPatcher, false, Kind::ReviewPostInstall, "Review Post-install Steps", false},
                             Case{"onPatchedTargetWithUSBChecksIt", true, "reported-hardware", "experimental", 14, 14,
                                  kPatcher, true, Kind::ReviewPostInstall, "Review Post-install Steps", true},
                             // 4: on target.
                             Case{"onTargetReviewsUpdates", true, "reported-hardware", "official", 14, 14, kApple,
                                  false, Kind::ReviewUpdates, "Review macOS Updates", false},
                             Case{"onTargetWithUSBChecksIt", true, "reported-hardware", "official", 14, 14, kApple,
                                  true, Kind::ReviewUpdates, "Review macOS Updates", true},
                             // 5: a matching installer USB for another release.
                             Case{"usbReadyContinues", true, "reported-hardware", "official", 14, 15, kApple, true,
                                  Kind::ContinueWithUSB, "Continue with Installer USB", true},
                             // 6: otherwise.
                             Case{"upgradeWithoutUSBIsPlanned", true, "reported-hardware", "official", 14, 15, kApple,
                                  false, Kind::PlanUpgrade, "Plan an Upgrade", false},
                             Case{"unknownVersionsAreNotOnTarget", true, "reported-hardware", "downgrade", std::nullopt,
                                  std::nullopt, kPatcher, false, Kind::PlanUpgrade, "Plan an Upgrade", false}),
                         CaseName());

} // namespace
} // namespace corbelan

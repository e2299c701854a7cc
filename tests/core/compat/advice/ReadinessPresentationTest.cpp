/*
 * Checks how a readiness grade turns into a tone, a heading and a status text, and which reasons
 * of an upgrade plan remain as risks. The risk cases all start from the plan made by planOnHold; a
 * row changes its own fresh plan through a function and states the list that riskReasons must then
 * return.
 */
#include "compat/advice/ReadinessPresentation.h"

#include "compat/plan/UpgradePlan.h"

#include "CaseName.h"

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

// Grades are matched by case: “hold” is a caution, while “Hold” gets the same critical result as
// “blocked”.
TEST(ReadinessPresentationTest, ByGrade)
{
    const std::tuple<const char *, ReadinessPresentation> rows[] = {
        {"official",
         {Tone::Info, QStringLiteral("Keep in mind"),
          QStringLiteral("Preparation confirmed by you; review Apple guidance")}},
        {"verify",
         {Tone::Caution, QStringLiteral("Keep in mind"), QStringLiteral("Experimental; verification still required")}},
        {"hold", {Tone::Caution, QStringLiteral("Still needs attention"), QStringLiteral("On hold")}},
        {"Hold", {Tone::Critical, QStringLiteral("Why Tessary stops here"), QStringLiteral("Stopped")}},
        {"blocked", {Tone::Critical, QStringLiteral("Why Tessary stops here"), QStringLiteral("Stopped")}},
    };
    for (const auto &[grade, expected] : rows) {
        ReadinessAssessment readiness;
        readiness.grade = QString::fromLatin1(grade);
        EXPECT_EQ(presentation(readiness), expected) << grade;
    }
}

const QString kUseReason = QStringLiteral("Say whether you rely on this Mac for work.");

// A plan on hold with two unconfirmed tasks of three, whose reasons follow the engine's layout.
UpgradePlan planOnHold()
{
    UpgradePlan plan;
    plan.readiness.grade = QStringLiteral("hold");
    // The order matters: one reason for each unconfirmed task, then the question about use, then
    // the risks. With storage and apps open, the first two and kUseReason go, which leaves the
    // last two.
    plan.readiness.reasons = {QStringLiteral("Confirm storage."), QStringLiteral("Confirm apps."), kUseReason,
                              QStringLiteral("Graphics acceleration is lost."),
                              QStringLiteral("Wi-Fi needs root patches.")};
    PreparationTask confirmed;
    confirmed.id = QStringLiteral("backup");
    confirmed.confirmed = true;
    PreparationTask storage;
    storage.id = QStringLiteral("storage");
    PreparationTask apps;
    apps.id = QStringLiteral("apps");
    plan.checklist = {confirmed, storage, apps};
    return plan;
}

struct RiskCase
{
    const char *name;
    // A plain function pointer is enough because the lambdas capture nothing; kUseReason has
    // static storage and can be named without a capture.
    void (*change)(UpgradePlan &);
    QStringList expected;
};

class RiskReasonsTest : public ::testing::TestWithParam<RiskCase>
{
};

TEST_P(RiskReasonsTest, DropsTheLeadingTaskReasonsOfAPlanOnHold)
{
    UpgradePlan plan = planOnHold();
    GetParam().change(plan);
    EXPECT_EQ(riskReasons(plan), GetParam().expected);
}

// Repeats the list from planOnHold for the rows where nothing may be dropped: a plan awaiting
// review, or a grade other than “hold”.
const QStringList kAllReasons{QStringLiteral("Confirm storage."), QStringLiteral("Confirm apps."), kUseReason,
                              QStringLiteral("Graphics acceleration is lost."),
                              QStringLiteral("Wi-Fi needs root patches.")};

INSTANTIATE_TEST_SUITE_P(
    Cases, RiskReasonsTest,
    ::testing::Values(
        RiskCase{"on_hold",
                 [](UpgradePlan &) {},
                 {QStringLiteral("Graphics acceleration is lost."), QStringLiteral("Wi-Fi needs root patches.")}},
        RiskCase{"on_hold_use_known",
                 [](UpgradePlan &p) { p.readiness.reasons.removeAll(kUseReason); },
                 {QStringLiteral("Graphics acceleration is lost."), QStringLiteral("Wi-Fi needs root patches.")}},
        RiskCase{"awaiting_review", [](UpgradePlan &p) { p.progress.reviewRequired = true; }, kAllReasons},
        RiskCase{"verify_grade", [](UpgradePlan &p) { p.readiness.grade = QStringLiteral("verify"); }, kAllReasons},
        RiskCase{"fewer_reasons_than_tasks",
                 [](UpgradePlan &p) {
                     // Two tasks are still open, so the number of reasons to drop equals the
                     // length of this list. The use question goes with them and the result is
                     // empty.
                     p.readiness.reasons = {QStringLiteral("Confirm storage."), kUseReason};
                 },
                 {}}),
    CaseName());

} // namespace

/*
 * Checks what an assessment works out from its own fields: whether it requires OpenCore, whether
 * it is a downgrade, and which sources a list of ids refers to. The OpenCore cases sit in a table
 * and set just scope, status and route on a default assessment. The other tests fill an assessment
 * in place, and the downgrade test changes it between expectations, so the order of its steps
 * matters.
 */
#include "compat/engine/CompatibilityAssessment.h"

#include "CaseName.h"

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

struct OpenCoreCase
{
    const char *name;
    const char *scope;
    const char *status;
    std::optional<QString> route;
    bool requiresOpenCore;
};

class RequiresOpenCoreTest : public ::testing::TestWithParam<OpenCoreCase>
{
};

TEST_P(RequiresOpenCoreTest, NeedsReportedHardwareAPatcherVerdictAndAPatcherRoute)
{
    CompatibilityAssessment assessment;
    assessment.assessmentScope = QString::fromLatin1(GetParam().scope);
    assessment.status = QString::fromLatin1(GetParam().status);
    assessment.route = GetParam().route;
    EXPECT_EQ(assessment.requiresOpenCore(), GetParam().requiresOpenCore);
}

const QString kStable = QStringLiteral("oclp-stable");

// The answer is true only when scope, status and route all fit. The false rows each spoil one of
// them: an Apple route, an official status, no route, a catalog-only scope. The last row shows
// that the route is compared with regard to case.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequiresOpenCoreTest,
    ::testing::Values(
        OpenCoreCase{"experimental_stable", "reported-hardware", "experimental", kStable, true},
        OpenCoreCase{"experimental_prerelease", "reported-hardware", "experimental", QStringLiteral("oclp-prerelease"),
                     true},
        OpenCoreCase{"downgrade_stable", "reported-hardware", "downgrade", kStable, true},
        OpenCoreCase{"downgrade_apple", "reported-hardware", "downgrade", QStringLiteral("apple"), false},
        OpenCoreCase{"official_stable", "reported-hardware", "official", kStable, false},
        OpenCoreCase{"experimental_without_route", "reported-hardware", "experimental", std::nullopt, false},
        OpenCoreCase{"catalog_only", "catalog-only", "experimental", kStable, false},
        OpenCoreCase{"route_in_other_case", "reported-hardware", "experimental", QStringLiteral("OCLP-stable"), false}),
    CaseName());

TEST(CompatibilityAssessmentTest, DowngradeNeedsBothMajorsAndAnOlderTarget)
{
    CompatibilityAssessment assessment;
    assessment.currentOs = 14;
    // Equal majors are no downgrade; going from 14 to 13 is.
    assessment.targetMajor = 14.0;
    EXPECT_FALSE(assessment.isDowngrade());
    assessment.targetMajor = 13;
    EXPECT_TRUE(assessment.isDowngrade());
    // The result was true just before, so the missing major alone turns it to false.
    assessment.currentOs.reset();
    EXPECT_FALSE(assessment.isDowngrade());
    assessment.currentOs = 14;
    assessment.targetMajor.reset();
    EXPECT_FALSE(assessment.isDowngrade());
}

TEST(CompatibilityAssessmentTest, ResolvesSourceIdsInListOrderSkippingUnknownOnes)
{
    CompatibilityAssessment assessment;
    const SourceReference apple{QStringLiteral("apple"), QStringLiteral("Apple"), QStringLiteral("https://a"),
                                QStringLiteral("apple")};
    const SourceReference docs{QStringLiteral("docs"), QStringLiteral("Docs"), QStringLiteral("https://d"),
                               QStringLiteral("oclp")};
    // This shares its id with the first entry, which must win the lookup.
    const SourceReference shadowed{QStringLiteral("apple"), QStringLiteral("Second"), QStringLiteral("https://s"),
                                   QStringLiteral("other")};
    assessment.sources = {apple, docs, shadowed};

    // The result follows the requested ids, not the order of the sources. An unknown id is
    // skipped, and an id asked for twice is returned twice.
    EXPECT_EQ(assessment.resolvedSources(
                  {QStringLiteral("docs"), QStringLiteral("missing"), QStringLiteral("apple"), QStringLiteral("docs")}),
              (QList<SourceReference>{docs, apple, docs}));
    EXPECT_TRUE(assessment.resolvedSources({}).isEmpty());
}

} // namespace

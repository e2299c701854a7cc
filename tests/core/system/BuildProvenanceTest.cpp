/*
 * Checks how the signature of an app bundle decides whether a build counts as a development build
 * or as one for distribution. Table rows pair a bundle path and a debug flag with the expected
 * value, its line of text and its distribution flag, using a prepared signature checker. Further
 * tests cover equality and the real checker of the platform.
 */
#include "system/BuildProvenance.h"

#include "platform/PlatformServices.h"
#include "testing/FixtureCodeSignatureChecking.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

// These paths only serve as keys for the prepared checker, so no app has to exist there. The ad
// hoc path has no entry in it, which stands for a bundle without a usable signature.
const QString kNotarized = QStringLiteral("/Applications/Notarized.app");
const QString kSigned = QStringLiteral("/Applications/Signed.app");
const QString kNoTeam = QStringLiteral("/Applications/NoTeam.app");
const QString kAdHoc = QStringLiteral("/Applications/AdHoc.app");

// Must stay below the paths: objects in one source file are initialized in order of definition,
// and this one reads them.
const FixtureCodeSignatureChecking kSignatures({
    {kNotarized, {QStringLiteral("A1B2C3D4E5"), true}},
    {kSigned, {QStringLiteral("A1B2C3D4E5"), false}},
    {kNoTeam, {QString(), true}},
});

struct ProvenanceCase
{
    const char *name;
    QString bundle;
    bool debugCompile;
    BuildProvenance expected;
    const char *aboutLine;
    bool distribution;
};

// Makes a failing row show up by name.
void PrintTo(const ProvenanceCase &row, std::ostream *out)
{
    *out << row.name;
}

class BuildProvenanceTest : public ::testing::TestWithParam<ProvenanceCase>
{
};

TEST_P(BuildProvenanceTest, JudgesTheBundlesSignature)
{
    const ProvenanceCase &row = GetParam();
    const BuildProvenance provenance = BuildProvenance::current(row.bundle, row.debugCompile, kSignatures);
    EXPECT_EQ(provenance, row.expected);
    // Compared as UTF-8 bytes, because the development text contains a long dash.
    EXPECT_EQ(provenance.aboutLine().toStdString(), row.aboutLine);
    EXPECT_EQ(provenance.isDistribution(), row.distribution);
}

// Notarization changes the text but is not needed for distribution. An empty team counts as
// development even with the notarized flag set, and a debug compile overrides a fully notarized
// bundle.
INSTANTIATE_TEST_SUITE_P(
    Bundles, BuildProvenanceTest,
    ::testing::Values(
        ProvenanceCase{"notarized", kNotarized, false, BuildProvenance::signedWith(QStringLiteral("A1B2C3D4E5"), true),
                       "Developer ID build, notarized by Apple", true},
        ProvenanceCase{"signed_not_notarized", kSigned, false,
                       BuildProvenance::signedWith(QStringLiteral("A1B2C3D4E5"), false), "Developer ID build", true},
        ProvenanceCase{"ad_hoc", kAdHoc, false, BuildProvenance::development(),
                       "Development build — not for distribution", false},
        ProvenanceCase{"empty_team", kNoTeam, false, BuildProvenance::development(),
                       "Development build — not for distribution", false},
        ProvenanceCase{"debug_compile_of_a_notarized_bundle", kNotarized, true, BuildProvenance::development(),
                       "Development build — not for distribution", false}),
    [](const auto &row) { return std::string(row.param.name); });

// The first two comparisons change a single part, the flag and then the team, so equality has to
// look at both.
TEST(BuildProvenanceEqualityTest, NotarizationIsPartOfTheValue)
{
    EXPECT_NE(BuildProvenance::signedWith(QStringLiteral("A1B2C3D4E5"), true),
              BuildProvenance::signedWith(QStringLiteral("A1B2C3D4E5"), false));
    EXPECT_NE(BuildProvenance::signedWith(QStringLiteral("A1B2C3D4E5"), true),
              BuildProvenance::signedWith(QStringLiteral("Z9Y8X7W6V5"), true));
    EXPECT_NE(BuildProvenance::signedWith(QStringLiteral("A1B2C3D4E5"), false), BuildProvenance::development());
}

TEST(BuildProvenanceEqualityTest, ThisSystemRunsADevelopmentBuild)
{
    // The debug flag is false, so the signature of the folder holding the test program decides
    // alone. The test expects that folder to carry no distribution signature.
    EXPECT_EQ(BuildProvenance::current(QCoreApplication::applicationDirPath(), false,
                                       *PlatformServices::system().codeSignatures),
              BuildProvenance::development());
}

} // namespace

/*
 * Checks the lines that explain how a Mac stands with its running macOS: Apple's support, the
 * OpenCore startup, root patches and graphics acceleration. Each table row gives a set of facts,
 * the exact lines expected in order, and three summary answers; one parameterized test builds the
 * report and compares them all. Facts left unset stay unknown, and the rows show that an unknown
 * fact mostly yields no line instead of a guess. Two small tests at the end cover the topic texts
 * and the virtual machine question.
 */
#include "system/PatchedMacReport.h"

#include "testing/FixtureVirtualMachineDetection.h"

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

using Line = PatchedMacReport::Line;
using Topic = Line::Topic;
using Facts = PatchedMacReport::Facts;

// The texts shared by several rows are spelled out here in full, so changing the wording in the
// report means changing it here too.
const QString kUnsupportedDetail =
    QStringLiteral("Apple doesn’t support this macOS version on this model; it runs with help from a patcher.");
const QString kSupportedDetail = QStringLiteral("No patcher is needed for this version.");
const QString kNoRecordTitle = QStringLiteral("No OCLP startup record found");
// Expected when no OpenCore version is recorded but an installed patcher version is known; without
// that version the other-patcher text below is used.
const QString kNoRecordInstalled =
    QStringLiteral("OCLP is installed, but this startup didn’t record going through its OpenCore. If you "
                   "started up without the OpenCore boot picker, some patches may not be active.");
const QString kNoRecordOtherPatcher =
    QStringLiteral("This Mac may use a different patcher, or started up without OpenCore.");
// Goes with a recorded OpenCore startup that has no root patch version beside it.
const QString kNoRootPatchesDetail =
    QStringLiteral("Some models don’t need them. If graphics, Wi-Fi or Bluetooth don’t work, OCLP’s "
                   "Post-Install Root Patch is the place to check.");
const QString kNoAcceleration =
    QStringLiteral("macOS is drawing the screen with the processor, which makes animations stutter and keeps "
                   "the CPU busy.");
// Appended directly to the sentence above, so the leading space is part of the expected text.
const QString kPatchedSentence =
    QStringLiteral(" On patched Macs this usually means the graphics root patches are missing or didn’t load.");

Line line(Topic topic, Tone tone, const QString &title, const QString &detail)
{
    return {topic, tone, title, detail};
}

const Line kAccelerationActiveOne =
    line(Topic::Graphics, Tone::Positive, QStringLiteral("Graphics acceleration is active"),
         QStringLiteral("One accelerated graphics driver is loaded."));

// One row of the table. The members are filled by position, and the three adjacent flags are all
// bool, so swapping two of them would still compile.
struct ReportCase
{
    const char *name;
    Facts facts;
    QList<Line> lines;
    // True in exactly those rows that have a Caution or Critical line; an Info line alone does not
    // ask for attention.
    bool needsAttention;
    // True where the system is unsupported or an OpenCore version is recorded. Root patches alone
    // leave it false.
    bool isUnsupportedInstall;
    // Wider than the flag before it: a root patch version is enough, even when support and the
    // OpenCore startup are unknown.
    bool involvesPatcher;
};

// GoogleTest finds this overload by argument type and prints the row's name in messages; otherwise
// it would fall back to dumping the struct's bytes.
void PrintTo(const ReportCase &row, std::ostream *out)
{
    *out << row.name;
}

class PatchedMacReportTest : public ::testing::TestWithParam<ReportCase>
{
};

TEST_P(PatchedMacReportTest, ExplainsHowTheRunningMacOSStands)
{
    const ReportCase &row = GetParam();
    const PatchedMacReport report(row.facts);
    // This has to be an ASSERT: it ends the test on a length mismatch, before the loop could read
    // past the end of the shorter list.
    ASSERT_EQ(report.lines.size(), row.lines.size());
    for (qsizetype index = 0; index < row.lines.size(); ++index) {
        const Line &actual = report.lines.at(index);
        const Line &expected = row.lines.at(index);
        EXPECT_EQ(actual.id(), expected.id()) << index;
        // Tones are compared by their raw texts, and titles and details as std::string, so that a
        // mismatch prints as readable text.
        EXPECT_EQ(toneTable().toRaw(actual.tone), toneTable().toRaw(expected.tone)) << index;
        EXPECT_EQ(actual.title.toStdString(), expected.title.toStdString()) << index;
        EXPECT_EQ(actual.detail.toStdString(), expected.detail.toStdString()) << index;
    }
    EXPECT_EQ(report.needsAttention(), row.needsAttention);
    EXPECT_EQ(report.isUnsupportedInstall(), row.isUnsupportedInstall);
    EXPECT_EQ(report.involvesPatcher(), row.involvesPatcher);
}

// Starts from default facts and lets the row set just what it is about, so a fact added later does
// not disturb existing rows.
Facts facts(std::function<void(Facts &)> fill)
{
    Facts result;
    fill(result);
    return result;
}

std::vector<ReportCase> reportCases()
{
    std::vector<ReportCase> cases;
    // With no facts there are no lines, and all three answers are false.
    cases.push_back({"nothing_known", Facts{}, {}, false, false, false});

    // Without a name the title falls back to plain "macOS" before the version.
    cases.push_back({"supported_version_only",
                     facts([](Facts &f) {
                         f.osVersion = QStringLiteral("14.5");
                         f.unsupportedOS = false;
                     }),
                     {line(Topic::Support, Tone::Positive, QStringLiteral("Apple supports macOS 14.5 on this Mac"),
                           kSupportedDetail)},
                     false,
                     false,
                     false});

    // Being unsupported is only Info; the Caution, and with it needsAttention, comes from the
    // missing startup record. No root patch line appears, because neither an OpenCore startup nor
    // a root patch version is known.
    cases.push_back({"unsupported_without_name_or_patcher",
                     facts([](Facts &f) { f.unsupportedOS = true; }),
                     {line(Topic::Support, Tone::Info,
                           QStringLiteral("Running this macOS version beyond Apple’s support"), kUnsupportedDetail),
                      line(Topic::OpenCore, Tone::Caution, kNoRecordTitle, kNoRecordOtherPatcher)},
                     true,
                     true,
                     true});

    // A name that already begins with macOS is not prefixed again, while the next row's bare
    // "Sonoma" becomes "macOS Sonoma". With neither build known, the patches count as matching and
    // the detail names no build.
    cases.push_back({"name_already_says_macos",
                     facts([](Facts &f) {
                         f.osName = QStringLiteral("macOS Sonoma");
                         f.osVersion = QStringLiteral("14.5");
                         f.unsupportedOS = true;
                         f.patcherInstalledVersion = QStringLiteral("2.0.2");
                         f.rootPatchVersion = QStringLiteral("2.0.2");
                     }),
                     {line(Topic::Support, Tone::Info,
                           QStringLiteral("Running macOS Sonoma 14.5 beyond Apple’s support"), kUnsupportedDetail),
                      line(Topic::OpenCore, Tone::Caution, kNoRecordTitle, kNoRecordInstalled),
                      line(Topic::RootPatches, Tone::Positive, QStringLiteral("Root patches match this build"),
                           QStringLiteral("Applied by OCLP 2.0.2."))},
                     true,
                     true,
                     true});

    // A recorded OpenCore startup makes this an unsupported install although unsupportedOS is
    // false. The lower-case v is stripped, so v2.0.2 is shown as 2.0.2, and the model is added
    // because it is known.
    cases.push_back(
        {"supported_yet_started_through_opencore",
         facts([](Facts &f) {
             f.osName = QStringLiteral("Sonoma");
             f.unsupportedOS = false;
             f.openCoreVersion = QStringLiteral("v2.0.2");
             f.openCoreModel = QStringLiteral("MacBookPro11,4");
         }),
         {line(Topic::Support, Tone::Positive, QStringLiteral("Apple supports macOS Sonoma on this Mac"),
               kSupportedDetail),
          line(Topic::OpenCore, Tone::Positive, QStringLiteral("Started up through OpenCore Legacy Patcher 2.0.2"),
               QStringLiteral("Recorded by OCLP in this Mac’s NVRAM for the current "
                              "startup, as MacBookPro11,4.")),
          line(Topic::RootPatches, Tone::Info, QStringLiteral("No root patches recorded"), kNoRootPatchesDetail)},
         false,
         true,
         true});

    // Patches made for 23E214 on a Mac running 23E224 are Critical, and the detail names both
    // builds. An upper-case V is left in place, so V2.0 stays while v1.5.0 becomes 1.5.0. There is
    // no support line, since unsupportedOS is unknown.
    cases.push_back(
        {"root_patches_for_another_build",
         facts([](Facts &f) {
             f.osBuild = QStringLiteral("23E224");
             f.openCoreVersion = QStringLiteral("V2.0");
             f.rootPatchVersion = QStringLiteral("v1.5.0");
             f.rootPatchBuild = QStringLiteral("23E214");
         }),
         {line(Topic::OpenCore, Tone::Positive, QStringLiteral("Started up through OpenCore Legacy Patcher V2.0"),
               QStringLiteral("Recorded by OCLP in this Mac’s NVRAM for the current "
                              "startup.")),
          line(Topic::RootPatches, Tone::Critical, QStringLiteral("Root patches are for a different macOS build"),
               QStringLiteral("OCLP 1.5.0 patched build 23E214; this Mac now runs "
                              "build 23E224. Open OpenCore Legacy Patcher and run "
                              "Post-Install Root Patch, then restart."))},
         true,
         true,
         true});

    // No patched build was recorded, so there is nothing to contradict the running one: the line
    // is Positive and names 23F79.
    cases.push_back({"root_patches_only_names_the_running_build",
                     facts([](Facts &f) {
                         f.osBuild = QStringLiteral("23F79");
                         f.rootPatchVersion = QStringLiteral("v2.0.2");
                     }),
                     {line(Topic::RootPatches, Tone::Positive, QStringLiteral("Root patches match this build"),
                           QStringLiteral("Applied by OCLP 2.0.2 for build 23F79."))},
                     false,
                     false,
                     true});

    // Both builds are known and equal, the counterpart of the mismatch above.
    cases.push_back({"root_patches_same_build",
                     facts([](Facts &f) {
                         f.osBuild = QStringLiteral("23E214");
                         f.rootPatchVersion = QStringLiteral("1.4.3");
                         f.rootPatchBuild = QStringLiteral("23E214");
                     }),
                     {line(Topic::RootPatches, Tone::Positive, QStringLiteral("Root patches match this build"),
                           QStringLiteral("Applied by OCLP 1.4.3 for build 23E214."))},
                     false,
                     false,
                     true});

    // Zero drivers in a virtual machine produce no line, whereas the same zero is Critical in the
    // two rows that follow.
    cases.push_back({"no_acceleration_in_a_virtual_machine",
                     facts([](Facts &f) {
                         f.graphicsAccelerators = 0;
                         f.virtualMachine = true;
                     }),
                     {},
                     false,
                     false,
                     false});

    // The missing driver is reported without the sentence about root patches, because nothing here
    // points to a patcher.
    cases.push_back({"no_acceleration_on_a_supported_mac",
                     facts([](Facts &f) {
                         f.unsupportedOS = false;
                         f.graphicsAccelerators = 0;
                     }),
                     {line(Topic::Support, Tone::Positive,
                           QStringLiteral("Apple supports this macOS version on this Mac"), kSupportedDetail),
                      line(Topic::Graphics, Tone::Critical, QStringLiteral("No graphics acceleration driver is loaded"),
                           kNoAcceleration)},
                     true,
                     false,
                     false});

    // The same zero with a patcher involved adds that sentence. The row also fixes the order of
    // the lines: OpenCore, root patches, then graphics.
    cases.push_back(
        {"no_acceleration_on_a_patched_mac",
         facts([](Facts &f) {
             f.openCoreVersion = QStringLiteral("2.0.2");
             f.rootPatchVersion = QStringLiteral("2.0.2");
             f.graphicsAccelerators = 0;
         }),
         {line(Topic::OpenCore, Tone::Positive, QStringLiteral("Started up through OpenCore Legacy Patcher 2.0.2"),
               QStringLiteral("Recorded by OCLP in this Mac’s NVRAM for the current "
                              "startup.")),
          line(Topic::RootPatches, Tone::Positive, QStringLiteral("Root patches match this build"),
               QStringLiteral("Applied by OCLP 2.0.2.")),
          line(Topic::Graphics, Tone::Critical, QStringLiteral("No graphics acceleration driver is loaded"),
               kNoAcceleration + kPatchedSentence)},
         true,
         true,
         true});

    cases.push_back({"one_accelerator",
                     facts([](Facts &f) { f.graphicsAccelerators = 1; }),
                     {kAccelerationActiveOne},
                     false,
                     false,
                     false});

    // From here the count is written as a digit with a plural; a single driver has its own
    // sentence beginning with "One".
    cases.push_back({"three_accelerators",
                     facts([](Facts &f) { f.graphicsAccelerators = 3; }),
                     {line(Topic::Graphics, Tone::Positive, QStringLiteral("Graphics acceleration is active"),
                           QStringLiteral("3 accelerated graphics drivers are loaded."))},
                     false,
                     false,
                     false});

    // A negative count is treated like an unknown one, not like zero, so it must not raise the
    // Critical line.
    cases.push_back({"negative_count_is_no_reading",
                     facts([](Facts &f) { f.graphicsAccelerators = -1; }),
                     {},
                     false,
                     false,
                     false});
    return cases;
}

// The row names become test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Facts, PatchedMacReportTest, ::testing::ValuesIn(reportCases()),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(PatchedMacReportLineTest, TopicsAreIdentifiedByTheirRawTexts)
{
    // A line's id is the raw text of its topic, so two lines with the same topic would share an
    // id.
    EXPECT_EQ(kAccelerationActiveOne.id(), QStringLiteral("graphics"));
    EXPECT_EQ(patchedMacTopicTable().fromRaw(QStringLiteral("rootPatches")), Topic::RootPatches);
    EXPECT_EQ(patchedMacTopicTable().fromRaw(QStringLiteral("openCore")), Topic::OpenCore);
    EXPECT_EQ(patchedMacTopicTable().fromRaw(QStringLiteral("support")), Topic::Support);
    // Lookup is case-sensitive, and an unknown text gives no value instead of a default topic.
    EXPECT_EQ(patchedMacTopicTable().fromRaw(QStringLiteral("RootPatches")), std::nullopt);
}

TEST(PatchedMacReportLineTest, VirtualMachineQuestionGoesToThePlatform)
{
    // The answer comes from the detection object passed in, so the test gives the same result on
    // real and virtual machines.
    EXPECT_TRUE(PatchedMacReport::isVirtualMachine(FixtureVirtualMachineDetection(true)));
    EXPECT_FALSE(PatchedMacReport::isVirtualMachine(FixtureVirtualMachineDetection(false)));
}

} // namespace

/*
 * Tests whether a drive is judged large enough for a list of files, some of them without a known
 * size. Each row builds a report with a size and perhaps a protection reason, runs the planner,
 * and compares the verdict, the sum of known sizes and the names of unmeasured assets. A second
 * test covers explanations and the lookup of verdicts by raw name.
 */
#include "kit/RecoveryUSBSizePlanner.h"

#include "CaseName.h"
#include "core/TestPrinters.h"
#include "kit/RecoveryUSBReport.h"

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

constexpr qint64 kGB = 1'000'000'000;
// Two of these add up to 2^63, one more than the largest qint64, so the sum cannot be held.
constexpr qint64 k2To62 = qint64(1) << 62;

struct SizeCase
{
    const char *name;
    std::optional<qint64> driveBytes;
    bool isProtected;
    QList<RecoveryUSBPayload> assets;
    RecoveryUSBSizeVerdict verdict;
    // The sum of the positive sizes, which is 0 when none is known and empty when the sum
    // overflows.
    std::optional<qint64> knownFileBytes;
    QStringList unmeasured;
};

class RecoveryUSBSizePlannerTest : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P(RecoveryUSBSizePlannerTest, JudgesTheKnownSizes)
{
    RecoveryUSBReport drive;
    drive.id = QStringLiteral("disk4");
    drive.sizeBytes = GetParam().driveBytes;
    if (GetParam().isProtected)
        drive.protectedReason = QStringLiteral("Time Machine destination · protect this disk");
    const RecoveryUSBSizeAssessment assessment = RecoveryUSBSizePlanner::assess(drive, GetParam().assets);
    EXPECT_EQ(assessment.verdict, GetParam().verdict);
    EXPECT_EQ(assessment.knownFileBytes, GetParam().knownFileBytes);
    EXPECT_EQ(assessment.unmeasuredAssets, GetParam().unmeasured);
}

const RecoveryUSBPayload kInstaller{QStringLiteral("macOS installer"), std::nullopt};
const RecoveryUSBPayload kKit{QStringLiteral("Recovery kit"), std::nullopt};
const QString kOverflow = QStringLiteral("Combined file size exceeds supported range");

// Protection decides first, though the sums are still filled in. Next, known files larger than the
// drive make it too small even beside an unmeasured asset: 12 + 8 = 20 GB against 16. Equality, 20
// against 20, fits. An unmeasured asset, or a drive size that is absent or 0, gives
// UnknownRequirements. Sizes of 0 or less count as unmeasured. On overflow the sum is dropped and
// the message is the sole entry; kKit behind it is not listed.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecoveryUSBSizePlannerTest,
    ::testing::Values(
        SizeCase{"panel_payloads_without_sizes",
                 32 * kGB,
                 false,
                 {kInstaller, kKit},
                 RecoveryUSBSizeVerdict::UnknownRequirements,
                 0,
                 {kInstaller.name, kKit.name}},
        SizeCase{"protected_is_filled_all_the_same",
                 64 * kGB,
                 true,
                 {{"a", 5}, kKit},
                 RecoveryUSBSizeVerdict::ProtectedDisk,
                 5,
                 {kKit.name}},
        SizeCase{"equal_size_fits_on_paper",
                 20 * kGB,
                 false,
                 {{"a", 12 * kGB}, {"b", 8 * kGB}},
                 RecoveryUSBSizeVerdict::LayoutNotValidated,
                 20 * kGB,
                 {}},
        SizeCase{"too_small_even_with_unmeasured",
                 16 * kGB,
                 false,
                 {{"a", 12 * kGB}, kKit, {"b", 8 * kGB}},
                 RecoveryUSBSizeVerdict::TooSmallForKnownFiles,
                 20 * kGB,
                 {kKit.name}},
        SizeCase{"zero_and_negative_are_unmeasured",
                 16 * kGB,
                 false,
                 {{"zero", 0}, {"negative", -4}, {"a", 1}},
                 RecoveryUSBSizeVerdict::UnknownRequirements,
                 1,
                 {"zero", "negative"}},
        SizeCase{"overflow_ends_the_walk",
                 64 * kGB,
                 false,
                 {{"a", k2To62}, {"b", k2To62}, kKit},
                 RecoveryUSBSizeVerdict::UnknownRequirements,
                 std::nullopt,
                 {kOverflow}},
        SizeCase{"unsized_drive_never_too_small",
                 std::nullopt,
                 false,
                 {{"a", 12 * kGB}},
                 RecoveryUSBSizeVerdict::UnknownRequirements,
                 12 * kGB,
                 {}},
        SizeCase{"zero_sized_drive", 0, false, {{"a", 1}}, RecoveryUSBSizeVerdict::UnknownRequirements, 1, {}},
        SizeCase{"empty_payload_list", 8 * kGB, false, {}, RecoveryUSBSizeVerdict::LayoutNotValidated, 0, {}}),
    CaseName());

TEST(RecoveryUSBSizeVerdictTest, ExplainsAndConvertsEachVerdict)
{
    RecoveryUSBSizeAssessment assessment;
    assessment.verdict = RecoveryUSBSizeVerdict::UnknownRequirements;
    EXPECT_EQ(assessment.explanation(),
              QStringLiteral("The full recovery USB’s space needs aren’t known yet. Installer contents, tools, EFI or "
                             "patch-support files may take more space than measured."));
    assessment.verdict = RecoveryUSBSizeVerdict::ProtectedDisk;
    EXPECT_EQ(assessment.explanation(),
              QStringLiteral("Keep this drive untouched. It isn’t eligible for USB creation."));
    EXPECT_EQ(recoveryUSBSizeVerdictTable().fromRaw(QStringLiteral("tooSmallForKnownFiles")),
              RecoveryUSBSizeVerdict::TooSmallForKnownFiles);
    // Raw names begin in lower case and are matched exactly, so the enumerator's own spelling
    // finds nothing.
    EXPECT_EQ(recoveryUSBSizeVerdictTable().fromRaw(QStringLiteral("LayoutNotValidated")), std::nullopt);
}

} // namespace

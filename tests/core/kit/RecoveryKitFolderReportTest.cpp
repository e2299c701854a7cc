/*
 * Checks when a recovery kit counts as complete for an unsupported Mac, and pins some raw strings
 * of the state and evidence tables. Each row of the suite starts from one kit that passes, changes
 * at most one of its fields, and asks completeForUnsupported about an optional model, target and
 * patcher version. A row therefore fails either through what the kit lacks or through what was
 * asked of it.
 */
#include "kit/RecoveryKitFolderReport.h"

#include "CaseName.h"
#include "foundation/USBEvidence.h"
#include "kit/RecoveryKitState.h"

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

// The baseline has to pass by itself, so that a row which changes one field and expects false
// tests that field alone.
RecoveryKitFolderReport completeKit()
{
    RecoveryKitFolderReport kit;
    kit.state = RecoveryKitState::Verified;
    kit.includesPatcher = true;
    kit.verifiedPatcherVersion = QStringLiteral("2.0.2");
    kit.modelId = QStringLiteral("MacBookPro11,4");
    kit.targetName = QStringLiteral("Sonoma");
    return kit;
}

struct KitCase
{
    const char *name;
    // Null leaves the baseline as it is. The test body checks for this first, because calling an
    // empty std::function throws.
    std::function<void(RecoveryKitFolderReport &)> change;
    // An empty optional means the caller does not ask, so a kit without a model still passes when
    // no model is given.
    std::optional<QString> modelId;
    std::optional<QString> targetName;
    std::optional<QString> patcherVersion;
    bool complete;
};

class CompleteForUnsupportedTest : public ::testing::TestWithParam<KitCase>
{
};

TEST_P(CompleteForUnsupportedTest, MatchesEveryGivenArgument)
{
    RecoveryKitFolderReport kit = completeKit();
    if (GetParam().change)
        GetParam().change(kit);
    EXPECT_EQ(kit.completeForUnsupported(GetParam().modelId, GetParam().targetName, GetParam().patcherVersion),
              GetParam().complete);
}

const std::optional<QString> kModel = QStringLiteral("MacBookPro11,4");
const std::optional<QString> kVersion = QStringLiteral("2.0.2");

// Target names match in any letter case, model identifiers only exactly: "SONOMA" passes,
// "macbookpro11,4" does not. State and patcher presence count even when nothing is asked.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompleteForUnsupportedTest,
    ::testing::Values(
        KitCase{"all_match", nullptr, kModel, QStringLiteral("Sonoma"), kVersion, true},
        KitCase{"nothing_asked", nullptr, std::nullopt, std::nullopt, std::nullopt, true},
        KitCase{"target_in_other_case", nullptr, kModel, QStringLiteral("SONOMA"), kVersion, true},
        KitCase{"model_in_other_case", nullptr, QStringLiteral("macbookpro11,4"), std::nullopt, std::nullopt, false},
        KitCase{"other_patcher", nullptr, std::nullopt, std::nullopt, QStringLiteral("2.0.1"), false},
        KitCase{"unverified", [](RecoveryKitFolderReport &kit) { kit.state = RecoveryKitState::Unverified; },
                std::nullopt, std::nullopt, std::nullopt, false},
        KitCase{"failed_verification",
                [](RecoveryKitFolderReport &kit) { kit.state = RecoveryKitState::FailedVerification; }, std::nullopt,
                std::nullopt, std::nullopt, false},
        KitCase{"without_patcher", [](RecoveryKitFolderReport &kit) { kit.includesPatcher = false; }, std::nullopt,
                std::nullopt, std::nullopt, false},
        KitCase{"kit_without_model", [](RecoveryKitFolderReport &kit) { kit.modelId.reset(); }, kModel, std::nullopt,
                std::nullopt, false},
        KitCase{"kit_without_model_not_asked", [](RecoveryKitFolderReport &kit) { kit.modelId.reset(); }, std::nullopt,
                QStringLiteral("sonoma"), kVersion, true},
        KitCase{"kit_without_target", [](RecoveryKitFolderReport &kit) { kit.targetName.reset(); }, std::nullopt,
                QStringLiteral("Sonoma"), std::nullopt, false}),
    CaseName());

TEST(RecoveryKitRawValuesTest, AreTheCaseNames)
{
    EXPECT_EQ(recoveryKitStateTable().toRaw(RecoveryKitState::FailedVerification),
              QStringLiteral("failedVerification"));
    EXPECT_EQ(recoveryKitStateTable().fromRaw(QStringLiteral("unreadable")), RecoveryKitState::Unreadable);
    EXPECT_EQ(usbEvidenceTable().fromRaw(QStringLiteral("missing")), USBEvidence::Missing);
    // Text that matches no entry gives an empty optional, not a default value.
    EXPECT_EQ(usbEvidenceTable().fromRaw(QStringLiteral("Found")), std::nullopt);
}

} // namespace

/*
 * Sends a recovery-kit folder report to JSON and back, and checks that decoding throws on an
 * object that breaks the format.
 */
#include "kit/KitJson.h"

#include "foundation/JsonCoding.h"
#include "kit/RecoveryKitFolderReport.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

TEST(KitJsonTest, AFolderReportRoundTripsAndLeavesAbsentFieldsOut)
{
    RecoveryKitFolderReport report = RecoveryKitFolderReport::make(
        QStringLiteral("Tessary Recovery Kit – iMac20,2 – macOS Tahoe – 2026-01-05"),
        QStringLiteral("/media/ana/TESSARY/Tessary Recovery Kit – iMac20,2 – macOS Tahoe – 2026-01-05"),
        RecoveryKitState::FailedVerification, true, false, true, {QStringLiteral("offline plan")}, 3);
    report.verifiedPatcherVersion = QStringLiteral("2.4.1");
    const QJsonObject json = toJson(report);
    EXPECT_EQ(json.value(QStringLiteral("state")).toString(), QStringLiteral("failedVerification"));
    EXPECT_EQ(recoveryKitFolderReportFromJson(json), report);

    // With both optionals cleared their keys must be gone from the object, not written as null,
    // and decoding has to bring them back as empty.
    report.modelId.reset();
    report.verifiedPatcherVersion.reset();
    const QJsonObject sparse = toJson(report);
    EXPECT_FALSE(sparse.contains(QStringLiteral("modelId")));
    EXPECT_FALSE(sparse.contains(QStringLiteral("verifiedPatcherVersion")));
    EXPECT_EQ(recoveryKitFolderReportFromJson(sparse), report);
}

TEST(KitJsonTest, AMissingRequiredKeyOrUnknownStateFails)
{
    const RecoveryKitFolderReport report =
        RecoveryKitFolderReport::make(QStringLiteral("Tessary Recovery Kit"), QStringLiteral("/k"),
                                      RecoveryKitState::Verified, true, true, true, {}, 4);
    QJsonObject json = toJson(report);
    json.remove(QStringLiteral("hasGuide"));
    EXPECT_THROW((void)recoveryKitFolderReportFromJson(json), JsonDecodeError);
    // Starts again from a whole object, so the removed hasGuide can't be what makes the second
    // decode throw.
    json = toJson(report);
    // State names are matched with their case: they are written like "failedVerification", so the
    // capital letter makes this one unknown.
    json.insert(QStringLiteral("state"), QStringLiteral("Verified"));
    EXPECT_THROW((void)recoveryKitFolderReportFromJson(json), JsonDecodeError);
}

} // namespace
} // namespace corbelan

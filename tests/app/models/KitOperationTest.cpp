/*
 * Checks the values that describe a recovery-kit job: the sentence announced for each result, when
 * a job counts as running, which listed drive it belongs to, and how one copy request differs from
 * another. The announcements form a table run by a single parameterised test, with integrity() and
 * failure() building the less handy results; later tests reuse those helpers. Everything works on
 * values filled in directly, so no drive is read and no kit is copied.
 */
#include "models/KitOperation.h"
#include "models/PendingKitCopy.h"

#include "CaseName.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

struct AnnouncementCase
{
    std::string name;
    // Holds whichever kind of result a case needs: a copy success, a copy failure, a verified kit
    // or a failed verification.
    KitOperation::Result result;
    QString expected;
};

class KitAnnouncement : public ::testing::TestWithParam<AnnouncementCase>
{
};

TEST_P(KitAnnouncement, NamesTheOutcome)
{
    // Every case passes the same volume name, yet only the two copy-success rows expect to find it
    // in the text.
    EXPECT_EQ(announcement(GetParam().result, QStringLiteral("TESSARY")), GetParam().expected);
}

// The explanation may be left out for outcomes whose sentence does not use it, as in the verified
// row.
OfflineKitIntegrity integrity(OfflineKitIntegrity::Outcome outcome, int files, const char *explanation = "")
{
    OfflineKitIntegrity result;
    result.outcome = outcome;
    result.fileCount = files;
    result.explanation = QString::fromUtf8(explanation);
    return result;
}

// The kind is fixed because the tests here vary only the message. The "failed" row expects that
// message word for word, with nothing added around it.
RecoveryKitFailure failure(const char *message)
{
    RecoveryKitFailure result;
    result.kind = RecoveryKitFailure::Kind::Removed;
    result.message = QString::fromUtf8(message);
    return result;
}

// The "stopped" and "mismatch" rows are both VerifyFailed, so the outcome inside the integrity
// value picks the sentence. A cancelled check drops its explanation and its count of 2, while a
// mismatch puts its explanation after a fixed opening.
INSTANTIATE_TEST_SUITE_P(
    Cases, KitAnnouncement,
    ::testing::Values(
        AnnouncementCase{
            "copied_with_patcher", KitCopySuccess{QStringLiteral("/Volumes/TESSARY/Kit"), {}, true, true, 5},
            QStringLiteral("Recovery files copied to TESSARY · files verified. It includes the verified "
                           "OCLP installer. Open it in your file manager, or test the USB on the destination Mac.")},
        // The count is not part of the sentence, so none checked still reads "files verified."
        AnnouncementCase{
            "copied_without_patcher_none_checked",
            KitCopySuccess{QStringLiteral("/Volumes/TESSARY/Kit"), {}, false, false, 0},
            QStringLiteral("Recovery files copied to TESSARY · files verified. It doesn’t include the "
                           "OCLP installer. Open it in your file manager, or test the USB on the destination Mac.")},
        AnnouncementCase{"failed", failure("The USB drive was removed."), QStringLiteral("The USB drive was removed.")},
        AnnouncementCase{"verified", KitOperation::Verified{integrity(OfflineKitIntegrity::Outcome::Verified, 7)},
                         QStringLiteral("Recovery kit verified: 7 files match their checksums.")},
        AnnouncementCase{"stopped",
                         KitOperation::VerifyFailed{integrity(OfflineKitIntegrity::Outcome::Cancelled, 2, "Stopped.")},
                         QStringLiteral("Verification stopped. Nothing was changed.")},
        AnnouncementCase{"mismatch",
                         KitOperation::VerifyFailed{
                             integrity(OfflineKitIntegrity::Outcome::Mismatch, 3, "START HERE.html changed.")},
                         QStringLiteral("The recovery kit didn’t verify. START HERE.html changed.")}),
    CaseName());

TEST(KitOperation, AJobWithAResultHasEndedWhateverItsProgressSays)
{
    KitOperation job;
    job.progress.phase = RecoveryKitPhase::Copying;
    EXPECT_TRUE(job.isRunning());
    // The phase stays at Copying when the result arrives, so the next expectation holds only if
    // the result outranks the progress.
    job.result = failure("Stopped.");
    EXPECT_FALSE(job.isRunning());
}

TEST(KitOperation, ACopySuccessTakesTheContentsAndTheCheckedCount)
{
    RecoveryKitOutcome outcome;
    outcome.contents = {QStringLiteral("/k"), {QStringLiteral("SHA256SUMS")}, true, false};
    outcome.integrity = integrity(OfflineKitIntegrity::Outcome::Verified, 4);
    // The 4 has to come from the integrity count: the file list holds one name, so counting the
    // list would give 1.
    EXPECT_EQ(KitCopySuccess::from(outcome),
              (KitCopySuccess{QStringLiteral("/k"), {QStringLiteral("SHA256SUMS")}, true, false, 4}));
}

// A job belongs to a listed drive only while the drive is the same volume: the identifier may pass
// to the next drive connected. Partition UUIDs decide where both sides have them, else the name and
// size.
TEST(KitOperation, AJobIsOnADriveOnlyWhileItIsTheSameVolume)
{
    // An empty UUID list leaves observationIdentity unset, which stands for a drive whose
    // partitions could not be read. Name and size are filled in either way.
    const auto drive = [](const char *id, const char *name, qint64 size, QStringList uuids) {
        RecoveryUSBReport report;
        report.id = QString::fromLatin1(id);
        report.name = QString::fromLatin1(name);
        report.sizeBytes = size;
        if (!uuids.isEmpty())
            report.observationIdentity = USBObservationIdentity{QStringLiteral("IOService:/usb@1"), uuids};
        return report;
    };
    const RecoveryUSBReport started =
        drive("disk5", "SanDisk", 32'000'000'000, {QStringLiteral("A"), QStringLiteral("B")});
    KitOperation job;
    job.driveID = QStringLiteral("disk5");
    // Taken from the drive as it was when the job started; isOn() compares each later listing with
    // this.
    job.driveIdentity = KitOperation::DriveIdentity::of(started);
    struct Row
    {
        const char *name;
        RecoveryUSBReport drive;
        bool on;
    };
    // The identifier and the identity must both match: the disk6 row has UUIDs A and B and is
    // still refused. With UUIDs on both sides, C and D against A and B refuse a drive of equal
    // name and size. With none on the listed side, 32 GB matches and 64 GB does not.
    const Row rows[] = {
        {"the same drive", started, true},
        {"the same volumes seen through another port", drive("disk5", "SanDisk", 32'000'000'000, {"A", "B"}), true},
        {"another drive under the identifier", drive("disk5", "Kingston", 16'000'000'000, {"C"}), false},
        {"an erased copy of the same model", drive("disk5", "SanDisk", 32'000'000'000, {"C", "D"}), false},
        {"no UUIDs read, the same name and size", drive("disk5", "SanDisk", 32'000'000'000, {}), true},
        {"no UUIDs read, another size", drive("disk5", "SanDisk", 64'000'000'000, {}), false},
        {"the same volume under another identifier", drive("disk6", "SanDisk", 32'000'000'000, {"A", "B"}), false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(job.isOn(row.drive), row.on) << row.name;

    // A job that did not see its drive listed goes by the identifier alone.
    job.driveIdentity.reset();
    // A Kingston under disk5 was refused above; with the identity cleared, the matching identifier
    // is enough.
    EXPECT_TRUE(job.isOn(drive("disk5", "Kingston", 16'000'000'000, {})));
    job.driveID.reset();
    EXPECT_FALSE(job.isOn(started)) << "a folder save is on no drive";
}

TEST(PendingKitCopy, TheSameArgumentsMakeTwoRequests)
{
    const RecoveryToolsVolumeSelection selection{QStringLiteral("disk4"), QStringLiteral("TESSARY"),
                                                 QStringLiteral("/Volumes/TESSARY"), 8'000'000'000};
    const auto request = [&] {
        return PendingKitCopy(selection, QStringLiteral("SanDisk"), RecoveryUSBSummary{}, OfflineKit::Context{}, false,
                              QStringLiteral("this preparation Mac"), QStringLiteral("macOS Sonoma"), 2'000'000'000);
    };
    const PendingKitCopy first = request();
    const PendingKitCopy second = request();
    // No argument supplies an id, so each request makes its own. The ids must also make the
    // requests compare unequal, or asking again for the same drive could pass for the earlier
    // request.
    EXPECT_NE(first.id, second.id);
    EXPECT_NE(first, second);
}

} // namespace
} // namespace corbelan

/*
 * Tests the USB report itself: its one-line summary, the evidence derived from a list of kits, the
 * update after one kit is checked, and the JSON form. everythingFound gives the tests a full
 * report to spoil in one respect, and requiredOnly gives a JSON object without optional keys. The
 * JSON tests compare a decoded report with the one that was encoded, so encoder and decoder have
 * to change together. Updating a kit returns a new report, and the update test goes on using the
 * old one.
 */
#include "kit/RecoveryUSBReport.h"

#include "CaseName.h"
#include "core/TestPrinters.h"
#include "foundation/JsonCoding.h"
#include "kit/OfflineKitIntegrity.h"
#include "kit/RecoveryUSBJson.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <functional>

using namespace corbelan;

namespace {

RecoveryUSBReport everythingFound()
{
    RecoveryUSBReport report;
    report.id = QStringLiteral("disk4");
    report.name = QStringLiteral("SanDisk Ultra");
    // The loop writes through pointers to the members, so the report itself changes. Fields
    // outside the list, such as the kits, keep their defaults.
    for (USBEvidence *value :
         {&report.gptLayout, &report.efiPartition, &report.openCoreFiles, &report.installerFiles, &report.offlineKit,
          &report.kitChecksums, &report.patcherPackage, &report.patcherIntegrity, &report.tessaryApp}) {
        *value = USBEvidence::Found;
    }
    return report;
}

RecoveryKitFolderReport kitIn(RecoveryKitState state)
{
    RecoveryKitFolderReport kit;
    kit.state = state;
    return kit;
}

struct SummaryCase
{
    const char *name;
    std::function<void(RecoveryUSBReport &)> change;
    const char *summary;
};

class RecoveryUSBReportSummaryTest : public ::testing::TestWithParam<SummaryCase>
{
};

TEST_P(RecoveryUSBReportSummaryTest, NamesTheDriveState)
{
    RecoveryUSBReport report = everythingFound();
    // The all_found row passes nullptr, and calling an empty std::function throws
    // std::bad_function_call.
    if (GetParam().change)
        GetParam().change(report);
    // The texts hold a middle dot or a curly apostrophe, so the bytes have to be read as UTF-8.
    EXPECT_EQ(report.summary(), QString::fromUtf8(GetParam().summary));
}

// Protection comes first, and its reason is then the whole summary. After that one Missing
// outranks two Unknowns, and a single Unknown is enough to lose the "located" text.
// patcherIntegrity has no say: with Missing there the summary stays the same.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecoveryUSBReportSummaryTest,
    ::testing::Values(SummaryCase{"all_found", nullptr, "Recovery files located · boot not tested"},
                      SummaryCase{"protected_wins_over_found",
                                  [](RecoveryUSBReport &r) {
                                      r.protectedReason =
                                          QStringLiteral("Time Machine destination · protect this disk");
                                  },
                                  "Time Machine destination · protect this disk"},
                      SummaryCase{"integrity_takes_no_part",
                                  [](RecoveryUSBReport &r) { r.patcherIntegrity = USBEvidence::Missing; },
                                  "Recovery files located · boot not tested"},
                      SummaryCase{"one_missing_among_unknowns",
                                  [](RecoveryUSBReport &r) {
                                      r.gptLayout = USBEvidence::Unknown;
                                      r.efiPartition = USBEvidence::Unknown;
                                      r.tessaryApp = USBEvidence::Missing;
                                  },
                                  "Recovery USB is incomplete"},
                      SummaryCase{"unknown_only", [](RecoveryUSBReport &r) { r.kitChecksums = USBEvidence::Unknown; },
                                  "Some recovery files couldn’t be inspected"}),
    CaseName());

// The pair is kit presence, then checksum evidence. No kits gives Missing twice. Otherwise
// presence is Found and the most telling kit decides the second value: Verified beats
// FailedVerification, which beats the states that prove nothing. So Unverified beside a failed kit
// gives Missing, while Unverified, Incomplete and Unreadable together give Unknown.
TEST(RecoveryUSBReportTest, LegacyKitEvidenceTakesTheBestKit)
{
    using Pair = std::pair<USBEvidence, USBEvidence>;
    EXPECT_EQ(RecoveryUSBReport::legacyKitEvidence({}), Pair(USBEvidence::Missing, USBEvidence::Missing));
    EXPECT_EQ(RecoveryUSBReport::legacyKitEvidence(
                  {kitIn(RecoveryKitState::FailedVerification), kitIn(RecoveryKitState::Verified)}),
              Pair(USBEvidence::Found, USBEvidence::Found));
    EXPECT_EQ(RecoveryUSBReport::legacyKitEvidence(
                  {kitIn(RecoveryKitState::Unverified), kitIn(RecoveryKitState::FailedVerification)}),
              Pair(USBEvidence::Found, USBEvidence::Missing));
    EXPECT_EQ(
        RecoveryUSBReport::legacyKitEvidence({kitIn(RecoveryKitState::Unverified), kitIn(RecoveryKitState::Incomplete),
                                              kitIn(RecoveryKitState::Unreadable)}),
        Pair(USBEvidence::Found, USBEvidence::Unknown));
}

// Eleven keys: id, name and nine evidence values. It must stay free of optional keys, because
// WritesOnlyPresentOptionalKeys compares the encoder's output with it exactly.
QJsonObject requiredOnly()
{
    return QJsonObject{
        {"id", "disk4"},
        {"name", "SanDisk Ultra"},
        {"gptLayout", "found"},
        {"efiPartition", "found"},
        {"openCoreFiles", "unknown"},
        {"installerFiles", "found"},
        {"offlineKit", "missing"},
        {"kitChecksums", "missing"},
        {"patcherPackage", "missing"},
        {"patcherIntegrity", "unknown"},
        {"tessaryApp", "missing"},
    };
}

TEST(RecoveryUSBJsonTest, RoundTripsEveryField)
{
    RecoveryUSBReport report = everythingFound();
    // Larger than 4,294,967,295, so a size squeezed through 32 bits would come back changed.
    report.sizeBytes = 32'017'047'552;
    report.connection = QStringLiteral("USB");
    report.protectedReason = QStringLiteral("Drive identity not verified · do not modify");
    report.openCoreFiles = USBEvidence::Unknown;
    report.tessaryApp = USBEvidence::Missing;
    report.installerName = QStringLiteral("Sonoma");
    // A present false must survive as false, because an absent efiMounted is a third state.
    report.efiMounted = false;
    report.observationIdentity = USBObservationIdentity{QStringLiteral("IODeviceTree:/PCI0@0/XHC1@14"),
                                                        {QStringLiteral("A"), QStringLiteral("B")}};
    report.openCoreBuild = OpenCoreBuildInfo{QStringLiteral("MacBookPro11,3"), std::nullopt};

    const QJsonObject object = toJson(report);
    EXPECT_EQ(object.value("sizeBytes").toInteger(), 32'017'047'552);
    EXPECT_EQ(object.value("tessaryApp").toString(), QStringLiteral("missing"));
    // An absent version leaves no key in the nested object, not even a null.
    EXPECT_FALSE(object.value("openCoreBuild").toObject().contains("version"));
    EXPECT_EQ(recoveryUSBReportFromJson(object), report);
}

TEST(RecoveryUSBJsonTest, WritesOnlyPresentOptionalKeys)
{
    // Decoding and encoding again must add nothing, so an absent field may not turn into a default
    // on the way.
    const QJsonObject object = toJson(recoveryUSBReportFromJson(requiredOnly()));
    EXPECT_EQ(object, requiredOnly());
    EXPECT_FALSE(object.contains("sizeBytes"));
}

TEST(RecoveryUSBJsonTest, DecodesWithoutTheLastFiveFieldsAndIgnoresUnknownKeys)
{
    QJsonObject object = requiredOnly();
    // The cast picks QJsonValue's 64-bit integer constructor; a literal of type long would be
    // ambiguous between int, double and qint64.
    object.insert("sizeBytes", qint64(16'000'000'000));
    // An explicit null reads like an absent key.
    object.insert("efiMounted", QJsonValue::Null);
    object.insert("futureKey", true);
    const RecoveryUSBReport report = recoveryUSBReportFromJson(object);
    EXPECT_EQ(report.sizeBytes, 16'000'000'000);
    EXPECT_EQ(report.installerFiles, USBEvidence::Found);
    EXPECT_EQ(report.installerName, std::nullopt);
    EXPECT_EQ(report.kits, std::nullopt);
    EXPECT_EQ(report.efiMounted, std::nullopt);
    EXPECT_EQ(report.observationIdentity, std::nullopt);
    EXPECT_EQ(report.openCoreBuild, std::nullopt);
}

TEST(RecoveryUSBJsonTest, RefusesAMissingRequiredKeyOrAnUnknownEvidence)
{
    for (const char *key : {"id", "name", "gptLayout", "tessaryApp", "patcherIntegrity"}) {
        QJsonObject object = requiredOnly();
        object.remove(QString::fromLatin1(key));
        EXPECT_THROW((void)recoveryUSBReportFromJson(object), JsonDecodeError) << key;
    }
    // Evidence words match exactly, case included: "found" is read and "Found" is refused.
    for (const char *value : {"Found", "present", ""}) {
        QJsonObject object = requiredOnly();
        object.insert("gptLayout", value);
        // A try block takes the place of EXPECT_THROW because the path inside the error is checked
        // too; ADD_FAILURE reports the run in which nothing is thrown.
        try {
            (void)recoveryUSBReportFromJson(object);
            ADD_FAILURE() << value;
        } catch (const JsonDecodeError &error) {
            EXPECT_EQ(error.path(), QStringLiteral("gptLayout"));
        }
    }
}

} // namespace

namespace {

// No argument gives the model, yet RoundTripsKitFolders finds iMac20,2 under modelId: make reads
// it from the folder name.
RecoveryKitFolderReport kitAt(const QString &path, RecoveryKitState state)
{
    RecoveryKitFolderReport kit =
        RecoveryKitFolderReport::make(QStringLiteral("Tessary Recovery Kit – iMac20,2 – macOS Tahoe – 2026-01-05"),
                                      path, state, true, true, true, {}, 0);
    return kit;
}

OfflineKitIntegrity integrityOf(OfflineKitIntegrity::Outcome outcome, int files, std::optional<QString> missing = {})
{
    OfflineKitIntegrity integrity;
    integrity.outcome = outcome;
    integrity.fileCount = files;
    integrity.missingFile = std::move(missing);
    return integrity;
}

TEST(RecoveryUSBReportTest, UpdatingAKitRecomputesOnlyTheKitEvidence)
{
    RecoveryUSBReport report = everythingFound();
    // Differs from the other evidence, so an update that reached beyond the kit fields would show
    // up below.
    report.patcherPackage = USBEvidence::Missing;
    report.kits = QList<RecoveryKitFolderReport>{kitAt(QStringLiteral("/Volumes/T/a"), RecoveryKitState::Unverified),
                                                 kitAt(QStringLiteral("/Volumes/T/b"), RecoveryKitState::Verified)};
    report.kitChecksums = USBEvidence::Found;

    // No kit has path c, so the report comes back equal. The next check does the same with /A for
    // /a: paths match with case.
    EXPECT_EQ(
        report.updatingKit(QStringLiteral("/Volumes/T/c"), integrityOf(OfflineKitIntegrity::Outcome::Mismatch, 2)),
        report);
    EXPECT_EQ(
        report.updatingKit(QStringLiteral("/Volumes/T/A"), integrityOf(OfflineKitIntegrity::Outcome::Mismatch, 2)),
        report);

    const RecoveryUSBReport failed =
        report.updatingKit(QStringLiteral("/Volumes/T/a"), integrityOf(OfflineKitIntegrity::Outcome::Mismatch, 2));
    EXPECT_EQ(failed.kits->at(0).state, RecoveryKitState::FailedVerification);
    EXPECT_EQ(failed.kits->at(0).checkedFiles, 2);
    EXPECT_EQ(failed.kitChecksums, USBEvidence::Found); // the other kit is still verified
    EXPECT_EQ(failed.patcherPackage, USBEvidence::Missing);

    // The update above worked on a copy, so kit a is still Unverified here. Dropping b leaves no
    // Verified kit to hold kitChecksums at Found.
    report.kits->removeLast();
    // The kit folder is still there, so offlineKit stays Found. A missing file is not a mismatch,
    // so the checksum evidence becomes Unknown and not Missing.
    const RecoveryUSBReport missing = report.updatingKit(
        QStringLiteral("/Volumes/T/a"), integrityOf(OfflineKitIntegrity::Outcome::MissingFile, 1, QStringLiteral("x")));
    EXPECT_EQ(missing.kits->at(0).state, RecoveryKitState::Incomplete);
    EXPECT_EQ(missing.kits->at(0).missing, QStringList{QStringLiteral("x")});
    EXPECT_EQ(missing.offlineKit, USBEvidence::Found);
    EXPECT_EQ(missing.kitChecksums, USBEvidence::Unknown);

    // Without a kit list even a Verified result has nothing to update.
    report.kits.reset();
    EXPECT_EQ(
        report.updatingKit(QStringLiteral("/Volumes/T/a"), integrityOf(OfflineKitIntegrity::Outcome::Verified, 2)),
        report);
}

TEST(RecoveryUSBJsonTest, RoundTripsKitFolders)
{
    RecoveryUSBReport report = everythingFound();
    RecoveryKitFolderReport kit = kitAt(QStringLiteral("/Volumes/Tessary/kit"), RecoveryKitState::Incomplete);
    kit.missing = QStringList{QStringLiteral("offline plan")};
    kit.verifiedPatcherVersion = QStringLiteral("2.1.0");
    kit.checkedFiles = 3;
    report.kits = QList<RecoveryKitFolderReport>{
        kit, kitAt(QStringLiteral("/Volumes/Tessary/other"), RecoveryKitState::Verified)};
    const QJsonObject object = toJson(report);
    const QJsonObject first = object.value("kits").toArray().at(0).toObject();
    EXPECT_EQ(first.value("state").toString(), QStringLiteral("incomplete"));
    EXPECT_EQ(first.value("modelId").toString(), QStringLiteral("iMac20,2"));
    EXPECT_EQ(recoveryUSBReportFromJson(object), report);

    // Qt hands out JSON arrays and objects as copies, so the edited kit goes back into the array
    // and the array back into the object; otherwise broken would stay intact.
    QJsonObject broken = object;
    QJsonArray kits = broken.value("kits").toArray();
    QJsonObject withoutPath = kits.at(1).toObject();
    withoutPath.remove("path");
    kits.replace(1, withoutPath);
    broken.insert("kits", kits);
    // One bad kit, here the second, rejects the whole report instead of being dropped from the
    // list.
    EXPECT_THROW((void)recoveryUSBReportFromJson(broken), JsonDecodeError);
}

} // namespace

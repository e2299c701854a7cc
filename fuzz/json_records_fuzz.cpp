/*
 * Parses the fuzzer's bytes once into a JSON object and offers that one object to every record
 * decoder in the list. Input that is not a JSON object ends the run before any decoder is reached.
 * Decoders come in two shapes, one taking the QJsonObject itself and one taking a JsonReader over
 * it; an adapter gives the second the shape of the first, so a single helper can drive both. No
 * call hands a result to the next, so the order of the list carries no meaning.
 */
#include "RoundTrip.h"

#include "compat/engine/CompatJson.h"
#include "compat/engine/CompatibilityAssessment.h"
#include "compat/engine/CompatibilityRecord.h"
#include "compat/engine/TargetSuggestion.h"
#include "compat/plan/InstallationGuideSnapshot.h"
#include "compat/plan/PlanJson.h"
#include "compat/plan/PlannerContext.h"
#include "compat/plan/PlannerEnvironment.h"
#include "compat/plan/PlannerProgress.h"
#include "compat/plan/UpgradePlan.h"
#include "kit/RecoveryUSBJson.h"
#include "kit/RecoveryUSBReport.h"
#include "media/AppleFullInstaller.h"
#include "media/LocalInstaller.h"
#include "media/PatcherDownloadOffer.h"
#include "media/PatcherStatus.h"
#include "system/HardwareProfile.h"
#include "system/MacOSUpdateStatus.h"
#include "system/OfficialReleaseSnapshot.h"
#include "system/PreparationFindingsJson.h"
#include "system/ResourceChecks.h"
#include "system/StorageInventoryJson.h"
#include "system/SystemJson.h"
#include "system/TimeMachineStatus.h"
#include "system/UpstreamPatcherRelease.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

using namespace corbelan;
using namespace corbelan::fuzz;

namespace {

// Gives a decoder that takes a JsonReader the signature of one that takes a QJsonObject. The
// decoder is captured by value, so the returned lambda stays usable after this function has
// returned.
template <typename Decode> auto fromReader(Decode decode)
{
    // The reader is a temporary that lives just as long as this call, so a decoder may read
    // through it but its record must not keep a reference to it.
    return [decode](const QJsonObject &object) { return decode(JsonReader(object)); };
}

} // namespace

// Every record decoder takes the input as its JSON object; each record it accepts must survive
// its own JSON form unchanged.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Declared outside the try block because the decoders below use it after the block has ended.
    // They run outside the block on purpose: an Error that escaped from one of them would not be
    // taken for bad input here.
    QJsonObject object;
    try {
        // The size is passed explicitly, so a zero byte in the middle of the input does not cut it
        // short.
        object = parseJsonObject(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)),
                                 QStringLiteral("input"));
    } catch (const Error &) {
        // Unparsable input is an expected outcome and not a finding, so it ends the run with the
        // normal result.
        return 0;
    }
    // The decoder parameter is generic because each call brings a different lambda type and
    // returns a different record type. The object is captured by reference, so the calls below
    // share it without copying.
    const auto each = [&object](const char *what, auto decode) { decodeAndRoundTrip(object, what, decode); };
    // Input is not routed by its content: an object shaped like one record is still shown to the
    // decoders of all the others. A new record type needs its own line here to be covered.
    each("HardwareProfile", [](const QJsonObject &o) { return hardwareProfileFromJson(o); });
    each("TimeMachineStatus", [](const QJsonObject &o) { return timeMachineStatusFromJson(o); });
    each("StorageInventory", [](const QJsonObject &o) { return storageInventoryFromJson(o); });
    each("PreparationFindings", [](const QJsonObject &o) { return preparationFindingsFromJson(o); });
    each("ResourceChecks", fromReader([](const JsonReader &r) { return resourceChecksFromJson(r); }));
    each("MacOSUpdateStatus", fromReader([](const JsonReader &r) { return macOSUpdateStatusFromJson(r); }));
    each("OfficialReleaseSnapshot", fromReader([](const JsonReader &r) { return officialReleaseSnapshotFromJson(r); }));
    each("CompatibilityAssessment", [](const QJsonObject &o) { return compatibilityAssessmentFromJson(o); });
    each("CompatibilityRecord", [](const QJsonObject &o) { return compatibilityRecordFromJson(o); });
    each("PatcherRecord", [](const QJsonObject &o) { return patcherRecordFromJson(o); });
    each("TargetSuggestion", [](const QJsonObject &o) { return targetSuggestionFromJson(o); });
    each("PlannerProgress", [](const QJsonObject &o) { return plannerProgressFromJson(o); });
    each("PlannerContext", [](const QJsonObject &o) { return plannerContextFromJson(o); });
    each("PlannerEnvironment", [](const QJsonObject &o) { return plannerEnvironmentFromJson(o); });
    each("UpgradePlan", [](const QJsonObject &o) { return upgradePlanFromJson(o); });
    each("InstallationGuideSnapshot", [](const QJsonObject &o) { return installationGuideSnapshotFromJson(o); });
    each("PatcherStatus", fromReader([](const JsonReader &r) { return patcherStatusFromJson(r); }));
    each("UpstreamPatcherRelease", fromReader([](const JsonReader &r) { return upstreamPatcherReleaseFromJson(r); }));
    each("AppleFullInstaller", fromReader([](const JsonReader &r) { return appleFullInstallerFromJson(r); }));
    each("LocalInstaller", fromReader([](const JsonReader &r) { return localInstallerFromJson(r); }));
    each("PatcherDownloadOffer", fromReader([](const JsonReader &r) { return patcherDownloadOfferFromJson(r); }));
    each("RecoveryUSBReport", [](const QJsonObject &o) { return recoveryUSBReportFromJson(o); });
    return 0;
}

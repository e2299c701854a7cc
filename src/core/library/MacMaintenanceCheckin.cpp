/*
 * Builds a check-in from this Mac's readings and compares it with an earlier one. from() requires
 * a usable model and macOS version and carries the other readings as optional values, so a missing
 * reading stays missing instead of becoming empty text. sameReadings() gives the yes-or-no answer
 * that MacMaintenanceJournal uses to skip a repeat, while changes() puts the differences into
 * sentences.
 */
#include "library/MacMaintenanceCheckin.h"

#include "library/SavedMacRules.h"
#include "media/PatcherStatus.h"
#include "system/HardwareProfile.h"
#include "system/TimeMachineStatus.h"

namespace corbelan {

std::optional<MacMaintenanceCheckin> MacMaintenanceCheckin::from(const HardwareProfile &profile,
                                                                 const std::optional<PatcherStatus> &patcher,
                                                                 const std::optional<TimeMachineStatus> &timeMachine,
                                                                 const QDateTime &now)
{
    // Presence is tested first because the checks below dereference both values.
    if (!profile.modelIdentifier || !profile.osVersion)
        return std::nullopt;
    if (!SavedMacRules::isModelIdentifier(*profile.modelIdentifier)
        || !SavedMacRules::isMacOSVersion(*profile.osVersion))
        return std::nullopt;
    MacMaintenanceCheckin checkin;
    checkin.id = QUuid::createUuid();
    checkin.checkedAt = now;
    checkin.modelIdentifier = *profile.modelIdentifier;
    checkin.macOSVersion = *profile.osVersion;
    checkin.macOSBuild = profile.osBuild;
    // Without a patcher status these three fields stay absent, and a later comparison with a
    // check-in that had them counts as a change.
    if (patcher) {
        checkin.bootedOpenCore = patcher->bootedVersion;
        checkin.rootPatchVersion = patcher->rootPatchVersion;
        checkin.rootPatchOS = patcher->rootPatchOS;
    }
    if (timeMachine)
        checkin.lastBackup = timeMachine->lastBackup;
    return checkin;
}

// The fields are listed by hand because the defaulted operator== also compares id and time. A new
// reading has to be added here, or the journal will drop check-ins that differ only in it.
bool MacMaintenanceCheckin::sameReadings(const MacMaintenanceCheckin &other) const
{
    return modelIdentifier == other.modelIdentifier && macOSVersion == other.macOSVersion
           && macOSBuild == other.macOSBuild && bootedOpenCore == other.bootedOpenCore
           && rootPatchVersion == other.rootPatchVersion && rootPatchOS == other.rootPatchOS
           && lastBackup == other.lastBackup;
}

QStringList MacMaintenanceCheckin::changes(const std::optional<MacMaintenanceCheckin> &previous) const
{
    if (!previous)
        return {QStringLiteral("First saved health check.")};
    // std::optional's != already says "one present and the other absent, or both present and
    // unequal"; two absent values are equal.
    QStringList sentences;
    // Version and build share one sentence, so an update that changes both is reported once.
    if (macOSVersion != previous->macOSVersion || macOSBuild != previous->macOSBuild)
        sentences.append(QStringLiteral("macOS version or build changed."));
    if (bootedOpenCore != previous->bootedOpenCore)
        sentences.append(QStringLiteral("The OpenCore boot version changed."));
    if (rootPatchVersion != previous->rootPatchVersion || rootPatchOS != previous->rootPatchOS) {
        // The current check decides the wording. Going from one recorded version to another says
        // it changed; going from a version to none says it couldn't be confirmed, since an absent
        // reading doesn't prove the patches are gone.
        sentences.append(rootPatchVersion
                             ? QStringLiteral("The recorded root-patch version or target changed.")
                             : QStringLiteral("OCLP root patches couldn't be confirmed in this check; open OCLP for "
                                              "details."));
    }
    // Follows the same pattern: a date that is now absent is reported as not confirmed.
    if (lastBackup != previous->lastBackup) {
        sentences.append(lastBackup ? QStringLiteral("The last recorded Time Machine backup date changed.")
                                    : QStringLiteral("Time Machine's last successful backup wasn't confirmed this "
                                                     "time."));
    }
    if (sentences.isEmpty())
        return {QStringLiteral("No changes in the details Tessary tracks.")};
    return sentences;
}

} // namespace corbelan

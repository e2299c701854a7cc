#pragma once

#include "kit/RecoveryUSBReport.h"
#include "media/PatcherDownloadOffer.h"
#include "media/PatcherDownloadRecord.h"
#include "media/PatcherStatus.h"

#include <QString>

#include <optional>

namespace corbelan {

// What the app model asks of the preparation controller, which runs the long operations of the
// preparation side (its own readings of this Mac, connected-USB checks, recovery kits and the
// installer USB). Main thread only; every operation returns at once.
class PreflightControlling
{
public:
    virtual ~PreflightControlling() = default;

    // True while an installer USB is being made: its guide is checking, authorising, creating,
    // verifying or adding the kit. The scenario must not change meanwhile.
    [[nodiscard]] virtual bool installerUSBWorking() const = 0;
    // True once the controller holds a Time Machine reading.
    [[nodiscard]] virtual bool hasTimeMachineReading() const = 0;
    // True once the controller holds a reading of OpenCore Legacy Patcher on this Mac.
    [[nodiscard]] virtual bool hasPatcherReading() const = 0;
    // The patcher's installation and startup as last read; none before a reading.
    [[nodiscard]] virtual std::optional<PatcherStatus> patcherStatus() const { return std::nullopt; }
    // Long operations that must not be interrupted (the updater waits for them).
    [[nodiscard]] virtual bool fetchingAppleInstaller() const { return false; }
    // A recovery-kit job of any kind, verification included.
    [[nodiscard]] virtual bool savingKit() const { return false; }
    // A patcher package downloads or is being verified.
    [[nodiscard]] virtual bool isDownloading() const { return false; }
    // The last connected-USB reading; none while a new one is pending.
    [[nodiscard]] virtual std::optional<RecoveryUSBScan> connectedUSB() const { return std::nullopt; }
    // The newest verified package saved for `offer` whose file is still in place; none for no offer.
    [[nodiscard]] virtual std::optional<PatcherDownloadRecord> savedPackage(
        const std::optional<PatcherDownloadOffer> &offer) const
    {
        (void)offer;
        return std::nullopt;
    }

    // Starts the controller's own readings (Time Machine, storage, installers, patcher).
    virtual void refresh() = 0;
    // Forgets what belonged to the previous scenario; called before a planner for a new
    // scenario is built.
    virtual void scenarioChanged() = 0;
    // The patcher package later USB checks look for; starts nothing.
    virtual void setRecoveryUSBOffer(const std::optional<PatcherDownloadOffer> &offer) = 0;
    // Finds and re-checks the recovery kit folder remembered for the plan's context key.
    virtual void restoreLocalKit(const std::optional<QString> &planKey, bool force, bool open) = 0;
    // Starts a read-only check of the connected USB drives.
    virtual void verifyRecoveryUSB(const std::optional<PatcherDownloadOffer> &offer) = 0;
    // Drops a recovery-kit copy that awaits the user's confirmation; false when none did.
    virtual bool dismissPendingKitCopy() = 0;
};

} // namespace corbelan

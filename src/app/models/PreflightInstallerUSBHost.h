/*
 * Gives the installer-USB flow a narrow view of the preparation controller: the flow talks to the
 * base interface, and this class holds only a reference to the model behind it.
 */
#pragma once

#include "models/InstallerUSBFlow.h"

namespace corbelan {

// Only a reference is held here, so this declaration is enough and the model's header need not be
// included.
class PreflightModel;

// The preparation controller as the installer-USB flow sees it.
class PreflightInstallerUSBHost final : public InstallerUSBFlowHost
{
public:
    // Explicit, so a model never turns into a host by silent conversion.
    explicit PreflightInstallerUSBHost(PreflightModel &model)
        : m_model(model)
    {
    }

    [[nodiscard]] const std::optional<InstallerUSBGuide> &guide() const override;
    void publishGuide(std::optional<InstallerUSBGuide> guide) override;
    [[nodiscard]] const std::optional<StorageInventory> &storage() const override;
    void publishStorage(const StorageInventory &storage) override;
    [[nodiscard]] const std::optional<TimeMachineStatus> &timeMachine() const override;
    [[nodiscard]] const std::optional<RecoveryUSBScan> &recoveryUSB() const override;
    void publishRecoveryUSB(const RecoveryUSBScan &scan) override;
    [[nodiscard]] bool verifyingRecoveryUSB() const override;
    [[nodiscard]] bool savingKit() const override;
    [[nodiscard]] const std::optional<KitOperation> &kitOperation() const override;
    [[nodiscard]] QList<RecoveryToolsVolumeSelection> usbDestinations() const override;
    void confirmKitCopy(const PendingKitCopy &request, const std::optional<PatcherDownloadOffer> &offer) override;
    void verifyRecoveryUSB(const std::optional<PatcherDownloadOffer> &offer) override;
    void refresh() override;
    void invalidateInstallerEvidence() override;
    void announce(const QString &message) override;

private:
    // Not owned; the model must outlive this host.
    PreflightModel &m_model;
};

} // namespace corbelan

/*
 * Joins the preparation controller to the installer-USB flow in both directions. The flow reads
 * and changes the controller's state through the host, which forwards to the model and its
 * published state structs. The controller's operations go the other way, to a single flow that
 * installerFlow() builds when first needed and then keeps. Changes to the kit jobs reach the flow
 * through the signal connected at that point. The queries for availability, a run in progress and
 * the log text answer without building a flow.
 */
#include "models/PreflightInstallerUSBHost.h"
#include "models/PreflightModel.h"

#include "media/InstallerUSBRunning.h"

#include "kit/RecoveryKitVerificationCache.h"

namespace corbelan {

// --- The controller as the flow's host ------------------------------------------------------

const std::optional<InstallerUSBGuide> &PreflightInstallerUSBHost::guide() const
{
    return m_model.m_usb.installerUSBGuide;
}

void PreflightInstallerUSBHost::publishGuide(std::optional<InstallerUSBGuide> guide)
{
    m_model.publish(m_model.m_usb, &ConnectedUSBState::installerUSBGuide, std::move(guide));
}

const std::optional<StorageInventory> &PreflightInstallerUSBHost::storage() const
{
    return m_model.m_readings.storage;
}

void PreflightInstallerUSBHost::publishStorage(const StorageInventory &storage)
{
    // The member holds an optional, so the inventory is wrapped before it is published. The flow
    // can replace the reading this way but cannot clear it.
    m_model.publish(m_model.m_readings, &PreparationReadings::storage, std::optional<StorageInventory>(storage));
}

const std::optional<TimeMachineStatus> &PreflightInstallerUSBHost::timeMachine() const
{
    return m_model.m_readings.timeMachine;
}

const std::optional<RecoveryUSBScan> &PreflightInstallerUSBHost::recoveryUSB() const
{
    return m_model.m_usb.recoveryUSB;
}

void PreflightInstallerUSBHost::publishRecoveryUSB(const RecoveryUSBScan &scan)
{
    m_model.publish(m_model.m_usb, &ConnectedUSBState::recoveryUSB, std::optional<RecoveryUSBScan>(scan));
    // A recheck result held from before this scan would otherwise stay beside the new one, so it
    // is emptied in the same call.
    m_model.publish(m_model.m_usb, &ConnectedUSBState::recheckedUSB, std::optional<RecoveryUSBScan>());
}

bool PreflightInstallerUSBHost::verifyingRecoveryUSB() const
{
    return m_model.m_usb.verifyingRecoveryUSB;
}

bool PreflightInstallerUSBHost::savingKit() const
{
    return m_model.savingKit();
}

const std::optional<KitOperation> &PreflightInstallerUSBHost::kitOperation() const
{
    return m_model.m_kits.kitOperation;
}

QList<RecoveryToolsVolumeSelection> PreflightInstallerUSBHost::usbDestinations() const
{
    return m_model.usbDestinations();
}

void PreflightInstallerUSBHost::confirmKitCopy(const PendingKitCopy &request,
                                               const std::optional<PatcherDownloadOffer> &offer)
{
    m_model.confirmKitCopy(request, offer);
}

void PreflightInstallerUSBHost::verifyRecoveryUSB(const std::optional<PatcherDownloadOffer> &offer)
{
    m_model.verifyRecoveryUSB(offer);
}

void PreflightInstallerUSBHost::refresh()
{
    m_model.refresh();
}

void PreflightInstallerUSBHost::invalidateInstallerEvidence()
{
    PreflightModel &model = m_model;
    // The revision goes up by one for each call, 4 becoming 5, so work that noted the earlier
    // number can tell that a creation came in between.
    model.publish(model.m_usb, &ConnectedUSBState::installerCreationRevision,
                  model.m_usb.installerCreationRevision + 1);
    // A connected-USB scan in flight describes the drives as they were before the creation.
    ++model.m_usbGeneration;
    // Drives erased by the creation are not kept on show either.
    model.publish(model.m_usb, &ConnectedUSBState::recoveryUSB, std::optional<RecoveryUSBScan>());
    model.publish(model.m_usb, &ConnectedUSBState::recheckedUSB, std::optional<RecoveryUSBScan>());
    // The scan that raised this flag may still be in flight, but its answer belongs to the old
    // generation. The flag and the pending refresh are therefore reset here and not left to that
    // scan's end.
    model.publish(model.m_usb, &ConnectedUSBState::verifyingRecoveryUSB, false);
    model.m_usbRefreshPending = false;
    // A kit job is dropped only when it has ended and names a drive. A running job stays, and so
    // does one without a drive ID, since its result is not tied to a drive.
    if (model.m_kits.kitOperation && !model.m_kits.kitOperation->isRunning() && model.m_kits.kitOperation->driveID)
        model.publish(model.m_kits, &KitJobState::kitOperation, std::optional<KitOperation>());
    // Kit results kept from before the creation go too, so a kit is checked anew. The cache is
    // optional in the services, hence the test.
    if (model.m_services.kitVerifications)
        model.m_services.kitVerifications->invalidate();
}

void PreflightInstallerUSBHost::announce(const QString &message)
{
    emit m_model.announcementRequested(message);
}

// --- The controller's installer-USB operations ----------------------------------------------

InstallerUSBFlow &PreflightModel::installerFlow()
{
    // The host is made before the flow because the flow is constructed with a reference to it.
    // Both are built once, and later calls return the same flow.
    if (!m_installerFlow) {
        m_installerHost = std::make_unique<PreflightInstallerUSBHost>(*this);
        m_installerFlow = std::make_unique<InstallerUSBFlow>(m_services, *m_installerHost);
        // With the flow as the connection's context, Qt drops the connection when the flow is
        // destroyed, so the raw pointer in the lambda is not called after that.
        connect(this, &PreflightModel::kitJobsChanged, m_installerFlow.get(),
                [flow = m_installerFlow.get()](const KitJobState &kits) {
                    flow->kitOperationPublished(kits.kitOperation);
                });
    }
    return *m_installerFlow;
}

std::optional<QString> PreflightModel::installerUSBUnavailable() const
{
    const std::shared_ptr<const InstallerUSBRunning> &runs = m_services.installerUSB.runs;
    // An empty answer means either that the service gave no reason or that there is no service;
    // the caller cannot tell the two apart here.
    return runs ? runs->unavailableReason() : std::nullopt;
}

bool PreflightModel::installerUSBRunning() const
{
    using Stage = InstallerUSBGuide::Stage;
    // Waiting for authorization already counts as running, before anything is created. Without a
    // guide the answer is false.
    return m_usb.installerUSBGuide
           && (m_usb.installerUSBGuide->stage == Stage::Authorizing
               || m_usb.installerUSBGuide->stage == Stage::Creating);
}

std::optional<QString> PreflightModel::installerLogText() const
{
    // Asks the member and not installerFlow(), so reading the log does not build a flow just to
    // find that there is none.
    return m_installerFlow ? m_installerFlow->logText() : std::nullopt;
}

// This and the operations below add no check of stage or argument of their own. Whichever is
// called first builds the host and the flow.
void PreflightModel::prepareAppleInstallerUSB(const LocalInstaller &installer, const InstallerUSBConfig &config)
{
    installerFlow().prepare(installer, config);
}

void PreflightModel::selectInstallerUSB(std::optional<qsizetype> index)
{
    installerFlow().select(index);
}

void PreflightModel::acknowledgeInstallerUSB(bool value)
{
    installerFlow().acknowledge(value);
}

void PreflightModel::setIncludePatcher(bool value)
{
    installerFlow().setIncludePatcher(value);
}

void PreflightModel::setIncludeKit(bool value)
{
    installerFlow().setIncludeKit(value);
}

void PreflightModel::setShowInstallerLog(bool value)
{
    installerFlow().setShowLog(value);
}

void PreflightModel::confirmInstallerUSB()
{
    installerFlow().confirm();
}

void PreflightModel::stopInstallerUSB()
{
    installerFlow().stop();
}

void PreflightModel::stopInstallerUSBBeforeQuit(std::chrono::milliseconds timeout)
{
    // The limit is handed on unchanged. A quit before any other operation also builds the flow
    // here first.
    installerFlow().stopBeforeQuit(timeout);
}

void PreflightModel::restartInstallerUSBChoice()
{
    installerFlow().restartChoice();
}

void PreflightModel::cancelInstallerUSB()
{
    installerFlow().cancel();
}

void PreflightModel::addInstallerKit()
{
    installerFlow().addKit();
}

void PreflightModel::retryInstallerKit()
{
    installerFlow().retryKit();
}

void PreflightModel::recheckInstallerUSB()
{
    installerFlow().recheck();
}

void PreflightModel::useExistingInstallerUSB()
{
    installerFlow().useExisting();
}

void PreflightModel::finishInstallerUSB(const std::optional<PatcherDownloadOffer> &offer)
{
    // An absent offer is passed on as empty; the controller does not look for another one.
    installerFlow().finish(offer);
}

void PreflightModel::copyInstallerUSBCommand()
{
    installerFlow().copyCommand();
}

void PreflightModel::openInstallerTerminal()
{
    installerFlow().openTerminal();
}

} // namespace corbelan

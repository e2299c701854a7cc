#pragma once

#include "PreparationTesting.h"

namespace corbelan::testing {

// When the rows are drawn.
inline const QDateTime kRowsNow(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);

// An official plan with the storage task on its checklist.
inline PreparationInputs rowInputs()
{
    PreparationInputs in;
    in.assessment = preparationAssessment(QStringLiteral("official"));
    in.now = kRowsNow;
    in.document.checklist = {taskOf(QStringLiteral("storage"))};
    return in;
}

// Time Machine in `state`, its last backup two hours ago.
inline TimeMachineStatus timeMachineAt(TimeMachineStatus::State state)
{
    TimeMachineStatus status;
    status.state = state;
    status.lastBackup = kRowsNow.addSecs(qint64(-2) * 3600);
    return status;
}

// Startup space to spare, a USB drive holding an installer volume, a Time Machine share on the
// network, an installer in Applications, and the storage check confirmed.
inline PreparationInputs storageScene()
{
    PreparationInputs in = rowInputs();
    in.storage = StorageInventory{};
    in.storage->startupAvailableBytes = 412'300'000'000;
    ExternalDisk disk;
    disk.id = QStringLiteral("disk4");
    disk.name = QStringLiteral("SanDisk Ultra");
    disk.sizeBytes = 32'000'000'000;
    disk.connection = QStringLiteral("USB");
    disk.volumes = {ExternalDisk::Volume{.name = QStringLiteral("Install macOS Sequoia"),
                                         .mountPoint = QStringLiteral("/Volumes/Install macOS Sequoia"),
                                         .availableBytes = 14'800'000'000,
                                         .fileSystem = std::nullopt}};
    in.storage->externalDisks = QList<ExternalDisk>{disk};
    in.storage->networkVolumes = QList<NetworkVolume>{NetworkVolume{
        .name = QStringLiteral("Backups"), .server = QStringLiteral("nas.local"), .isTimeMachineDestination = true}};
    in.installers = {localInstaller(QStringLiteral("15.1"), 15'200'000'000)};
    in.document.progress.checks[QStringLiteral("storage")] = true;
    return in;
}

} // namespace corbelan::testing

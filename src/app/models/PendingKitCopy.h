#pragma once

#include "kit/OfflineKit.h"
#include "kit/RecoveryToolsVolumeSelection.h"
#include "kit/RecoveryUSBSummary.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace corbelan {

// A kit copy onto a USB tools volume that waits for the user's confirmation.
struct PendingKitCopy
{
    PendingKitCopy(RecoveryToolsVolumeSelection volume, QString drive, RecoveryUSBSummary held, OfflineKit::Context kit,
                   bool besideEarlierKit, QString madeOn, QString madeFor, std::optional<qint64> needed)
        : selection(std::move(volume))
        , driveName(std::move(drive))
        , summary(std::move(held))
        , context(std::move(kit))
        , fresh(besideEarlierKit)
        , host(std::move(madeOn))
        , planFor(std::move(madeFor))
        , requiredBytes(needed)
    {
    }

    // New for every request, so the same arguments twice are two requests (two sheets).
    QUuid id = QUuid::createUuid();
    RecoveryToolsVolumeSelection selection;
    QString driveName;
    // What the drive held when the copy was asked for.
    RecoveryUSBSummary summary;
    OfflineKit::Context context;
    // A kit is already there; the new one goes beside it and the earlier one stays.
    bool fresh = false;
    // Words for the Mac the kit is made on ("this preparation Mac"), and what it is for.
    QString host;
    QString planFor;
    // The free space the copy will ask of the volume: the kit's need, and never less than every
    // tools volume is held to. The controller works it out when the request comes without it.
    std::optional<qint64> requiredBytes;
    // The kit folders the last scan found on the selected volume, filled in by the controller when
    // it takes the request: the new folder takes the first name free of them, as the copy does.
    QStringList takenFolderNames;

    bool operator==(const PendingKitCopy &) const = default;
};

} // namespace corbelan

#pragma once

#include "media/LocalInstaller.h"
#include "media/PatcherStatus.h"
#include "system/StorageInventory.h"
#include "system/TimeMachineStatus.h"

#include <QJsonObject>
#include <QList>

namespace corbelan {

// One reading of this Mac's Time Machine state, storage, installer apps and patcher status, as a
// single record. Nothing in the application calls it; it gathers in one call what the preparation
// side otherwise reads piece by piece.
struct SystemProbe
{
    TimeMachineStatus timeMachine;
    StorageInventory storage;
    QList<LocalInstaller> installers;
    PatcherStatus patcher;

    // Runs the readers one after another on the calling thread with the real tool runner and
    // the standard locations; blocks for as long as their tools take. Never fails: what cannot be
    // read is recorded in the readers' own records.
    [[nodiscard]] static SystemProbe run();

    bool operator==(const SystemProbe &) const = default;
};

// Always writes the four keys; dates as ISO 8601 texts. The probe is never read back.
[[nodiscard]] QJsonObject toJson(const SystemProbe &probe);

} // namespace corbelan

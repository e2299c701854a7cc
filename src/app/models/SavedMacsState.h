#pragma once

#include "library/MacMaintenanceCheckin.h"
#include "library/SavedMac.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace corbelan {

// The library of saved Macs, as SavedMacsModel publishes it.
struct SavedMacsState
{
    // Newest first.
    QList<SavedMac> savedMacs;
    // The verdict label of each saved Mac's last review, by the saved Mac's id.
    QHash<QUuid, QString> reviews;
    // The outcome of the last library action, and its failure.
    std::optional<QString> libraryMessage;
    std::optional<QString> libraryError;

    bool operator==(const SavedMacsState &) const = default;
};

// This Mac's maintenance journal, as SavedMacsModel publishes it.
struct MaintenanceState
{
    // A check-in of this Mac runs.
    bool recording = false;
    // The recorded check-ins, newest first.
    QList<MacMaintenanceCheckin> checks;
    // The outcome of the last check-in or journal load.
    std::optional<QString> message;

    bool operator==(const MaintenanceState &) const = default;
};

// The export of offline field guides, as SavedMacsModel publishes it.
struct FieldGuideState
{
    // An export is being written.
    bool exporting = false;
    // The outcome of the last export.
    std::optional<QString> message;

    bool operator==(const FieldGuideState &) const = default;
};

} // namespace corbelan

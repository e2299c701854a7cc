#pragma once

#include "system/USBObservationIdentity.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace corbelan {

// A physical external disk and the volumes on it that are mounted.
struct ExternalDisk
{
    // One mounted volume on the disk.
    struct Volume
    {
        QString name;
        QString mountPoint; // never empty
        std::optional<qint64> availableBytes;
        std::optional<QString> fileSystem; // the format as the system describes it

        bool operator==(const Volume &) const = default;
    };

    QString id;   // the whole-disk identifier ("disk4")
    QString name; // the media name, or "External disk" when the disk utility gives none
    std::optional<qint64> sizeBytes;
    std::optional<QString> connection; // the bus protocol as the disk utility reports it
    QList<Volume> volumes;
    bool isTimeMachineDestination = false;
    std::optional<USBObservationIdentity> observationIdentity;

    [[nodiscard]] bool isMounted() const { return !volumes.isEmpty(); }

    bool operator==(const ExternalDisk &) const = default;
};

// A mounted network share.
struct NetworkVolume
{
    QString name;
    std::optional<QString> server; // the host the share is mounted from
    bool isTimeMachineDestination = false;

    bool operator==(const NetworkVolume &) const = default;
};

// One reading of the storage this computer can see. What could not be read is absent, and
// `limitation` says what that was.
struct StorageInventory
{
    QDateTime checkedAt;
    std::optional<qint64> startupAvailableBytes;
    std::optional<qint64> startupTotalBytes;
    std::optional<QList<ExternalDisk>> externalDisks;   // absent when the disk list was unreadable
    std::optional<QList<NetworkVolume>> networkVolumes; // absent when volumes were unreadable
    std::optional<QString> limitation;

    bool operator==(const StorageInventory &) const = default;
};

} // namespace corbelan

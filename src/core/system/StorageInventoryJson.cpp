#include "system/StorageInventoryJson.h"

#include "foundation/JsonCoding.h"

namespace corbelan {

QJsonObject toJson(const USBObservationIdentity &identity)
{
    return JsonWriter()
        .set(QStringLiteral("attachment"), identity.attachment)
        .set(QStringLiteral("partitions"), identity.partitions)
        .object();
}

USBObservationIdentity usbObservationIdentityFromJson(const JsonReader &reader)
{
    return USBObservationIdentity{reader.string(QStringLiteral("attachment")),
                                  reader.stringList(QStringLiteral("partitions"))};
}

QJsonObject toJson(const ExternalDisk::Volume &volume)
{
    return JsonWriter()
        .set(QStringLiteral("name"), volume.name)
        .set(QStringLiteral("mountPoint"), volume.mountPoint)
        .setOptional(QStringLiteral("availableBytes"), volume.availableBytes)
        .setOptional(QStringLiteral("fileSystem"), volume.fileSystem)
        .object();
}

ExternalDisk::Volume externalDiskVolumeFromJson(const JsonReader &reader)
{
    ExternalDisk::Volume volume;
    volume.name = reader.string(QStringLiteral("name"));
    volume.mountPoint = reader.string(QStringLiteral("mountPoint"));
    volume.availableBytes = reader.optionalInteger(QStringLiteral("availableBytes"));
    volume.fileSystem = reader.optionalString(QStringLiteral("fileSystem"));
    return volume;
}

QJsonObject toJson(const ExternalDisk &disk)
{
    JsonWriter writer;
    writer.set(QStringLiteral("id"), disk.id)
        .set(QStringLiteral("name"), disk.name)
        .setOptional(QStringLiteral("sizeBytes"), disk.sizeBytes)
        .setOptional(QStringLiteral("connection"), disk.connection)
        .setList(QStringLiteral("volumes"), disk.volumes,
                 [](const ExternalDisk::Volume &volume) { return toJson(volume); })
        .set(QStringLiteral("isTimeMachineDestination"), disk.isTimeMachineDestination);
    if (disk.observationIdentity)
        writer.set(QStringLiteral("observationIdentity"), toJson(*disk.observationIdentity));
    return writer.object();
}

ExternalDisk externalDiskFromJson(const JsonReader &reader)
{
    ExternalDisk disk;
    disk.id = reader.string(QStringLiteral("id"));
    disk.name = reader.string(QStringLiteral("name"));
    disk.sizeBytes = reader.optionalInteger(QStringLiteral("sizeBytes"));
    disk.connection = reader.optionalString(QStringLiteral("connection"));
    disk.volumes = reader.list(QStringLiteral("volumes"), externalDiskVolumeFromJson);
    disk.isTimeMachineDestination = reader.boolean(QStringLiteral("isTimeMachineDestination"));
    if (const auto identity = reader.optionalNested(QStringLiteral("observationIdentity")))
        disk.observationIdentity = usbObservationIdentityFromJson(*identity);
    return disk;
}

QJsonObject toJson(const NetworkVolume &volume)
{
    return JsonWriter()
        .set(QStringLiteral("name"), volume.name)
        .setOptional(QStringLiteral("server"), volume.server)
        .set(QStringLiteral("isTimeMachineDestination"), volume.isTimeMachineDestination)
        .object();
}

NetworkVolume networkVolumeFromJson(const JsonReader &reader)
{
    NetworkVolume volume;
    volume.name = reader.string(QStringLiteral("name"));
    volume.server = reader.optionalString(QStringLiteral("server"));
    volume.isTimeMachineDestination = reader.boolean(QStringLiteral("isTimeMachineDestination"));
    return volume;
}

QJsonObject toJson(const StorageInventory &inventory)
{
    JsonWriter writer;
    writer.set(QStringLiteral("checkedAt"), inventory.checkedAt)
        .setOptional(QStringLiteral("startupAvailableBytes"), inventory.startupAvailableBytes)
        .setOptional(QStringLiteral("startupTotalBytes"), inventory.startupTotalBytes);
    if (inventory.externalDisks)
        writer.setList(QStringLiteral("externalDisks"), *inventory.externalDisks,
                       [](const ExternalDisk &disk) { return toJson(disk); });
    if (inventory.networkVolumes)
        writer.setList(QStringLiteral("networkVolumes"), *inventory.networkVolumes,
                       [](const NetworkVolume &volume) { return toJson(volume); });
    writer.setOptional(QStringLiteral("limitation"), inventory.limitation);
    return writer.object();
}

StorageInventory storageInventoryFromJson(const JsonReader &reader)
{
    StorageInventory inventory;
    inventory.checkedAt = reader.date(QStringLiteral("checkedAt"));
    inventory.startupAvailableBytes = reader.optionalInteger(QStringLiteral("startupAvailableBytes"));
    inventory.startupTotalBytes = reader.optionalInteger(QStringLiteral("startupTotalBytes"));
    inventory.externalDisks = reader.optionalList(QStringLiteral("externalDisks"), externalDiskFromJson);
    inventory.networkVolumes = reader.optionalList(QStringLiteral("networkVolumes"), networkVolumeFromJson);
    inventory.limitation = reader.optionalString(QStringLiteral("limitation"));
    return inventory;
}

StorageInventory storageInventoryFromJson(const QJsonObject &object)
{
    return storageInventoryFromJson(JsonReader(object));
}

} // namespace corbelan

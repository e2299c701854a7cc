#pragma once

#include "system/StorageInventory.h"

#include <QJsonObject>

namespace corbelan {

class JsonReader;

// Field names are the keys; absent optional fields are left out and lists are always written.
// Decoding throws JsonDecodeError naming the key path of a missing or malformed field.
[[nodiscard]] QJsonObject toJson(const USBObservationIdentity &identity);
[[nodiscard]] USBObservationIdentity usbObservationIdentityFromJson(const JsonReader &reader);

[[nodiscard]] QJsonObject toJson(const ExternalDisk::Volume &volume);
[[nodiscard]] ExternalDisk::Volume externalDiskVolumeFromJson(const JsonReader &reader);

[[nodiscard]] QJsonObject toJson(const ExternalDisk &disk);
[[nodiscard]] ExternalDisk externalDiskFromJson(const JsonReader &reader);

[[nodiscard]] QJsonObject toJson(const NetworkVolume &volume);
[[nodiscard]] NetworkVolume networkVolumeFromJson(const JsonReader &reader);

[[nodiscard]] QJsonObject toJson(const StorageInventory &inventory);
[[nodiscard]] StorageInventory storageInventoryFromJson(const JsonReader &reader);
[[nodiscard]] StorageInventory storageInventoryFromJson(const QJsonObject &object);

} // namespace corbelan

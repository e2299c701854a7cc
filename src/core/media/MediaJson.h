#pragma once

#include <QJsonObject>

namespace corbelan {

class JsonReader;
struct PatcherDownloadOffer;

// JSON forms of the installer-media records. Keys are the field names; decoding throws
// JsonDecodeError naming the key path when a required field is missing, null or of the wrong type.

// Every one of the offer's fourteen keys is required and always written.
[[nodiscard]] QJsonObject toJson(const PatcherDownloadOffer &offer);
[[nodiscard]] PatcherDownloadOffer patcherDownloadOfferFromJson(const QJsonObject &object);
// The same inside a larger document, so that errors name the offer's place in it.
[[nodiscard]] PatcherDownloadOffer patcherDownloadOfferFromJson(const JsonReader &reader);

} // namespace corbelan

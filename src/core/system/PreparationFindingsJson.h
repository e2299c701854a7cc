#pragma once

#include "system/PreparationFindings.h"

#include <QJsonObject>

namespace corbelan {

class JsonReader;

// Field names are the keys; absent optional fields are left out. Decoding throws
// JsonDecodeError naming the key path of a missing or malformed field.
[[nodiscard]] QJsonObject toJson(const StorageFinding &finding);
[[nodiscard]] StorageFinding storageFindingFromJson(const JsonReader &reader);

[[nodiscard]] QJsonObject toJson(const PreparationFindings &findings);
[[nodiscard]] PreparationFindings preparationFindingsFromJson(const JsonReader &reader);
[[nodiscard]] PreparationFindings preparationFindingsFromJson(const QJsonObject &object);

} // namespace corbelan

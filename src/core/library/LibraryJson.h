#pragma once

#include "foundation/JsonCoding.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>

namespace corbelan {

struct MacMaintenanceCheckin;
struct SavedMac;

// The JSON forms of the library's records. Ids are upper-case hyphenated UUID text; times are
// seconds (with fraction) since 2001-01-01 00:00:00 UTC.
[[nodiscard]] QJsonObject toJson(const SavedMac &mac);
[[nodiscard]] SavedMac savedMacFromJson(const JsonReader &reader);
[[nodiscard]] QJsonObject toJson(const MacMaintenanceCheckin &checkin);
[[nodiscard]] MacMaintenanceCheckin maintenanceCheckinFromJson(const JsonReader &reader);

// A time as seconds since 2001-01-01 00:00:00 UTC, and back (to the millisecond).
[[nodiscard]] double toReferenceSeconds(const QDateTime &time);
[[nodiscard]] QDateTime fromReferenceSeconds(double seconds);

} // namespace corbelan

#pragma once

#include <QJsonObject>

namespace corbelan {

struct HardwareProfile;
struct TimeMachineDestination;
struct TimeMachineStatus;

// JSON forms of the records that read this Mac. Keys are the field names; optional fields are
// left out when absent and may be missing or null on reading; decoding throws JsonDecodeError
// naming the key path when a required field is missing or has the wrong type.

[[nodiscard]] QJsonObject toJson(const HardwareProfile &profile);
[[nodiscard]] HardwareProfile hardwareProfileFromJson(const QJsonObject &object);

// Dates are ISO 8601 texts in UTC.
[[nodiscard]] QJsonObject toJson(const TimeMachineDestination &destination);
[[nodiscard]] TimeMachineDestination timeMachineDestinationFromJson(const QJsonObject &object);
[[nodiscard]] QJsonObject toJson(const TimeMachineStatus &status);
[[nodiscard]] TimeMachineStatus timeMachineStatusFromJson(const QJsonObject &object);

} // namespace corbelan

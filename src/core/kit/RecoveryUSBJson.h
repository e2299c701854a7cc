#pragma once

#include <QJsonObject>

namespace corbelan {

class JsonReader;
struct OpenCoreBuildInfo;
struct RecoveryUSBReport;

// JSON forms of the USB inspection's records; kit folders take the form of KitJson. Keys are the field names; optional
// fields are left out when absent and read as absent when missing or null; a missing required key or an evidence text
// other than "found", "missing" and "unknown" throws JsonDecodeError naming the key path.

[[nodiscard]] QJsonObject toJson(const OpenCoreBuildInfo &build);
[[nodiscard]] OpenCoreBuildInfo openCoreBuildInfoFromJson(const JsonReader &reader);

[[nodiscard]] QJsonObject toJson(const RecoveryUSBReport &report);
[[nodiscard]] RecoveryUSBReport recoveryUSBReportFromJson(const QJsonObject &object);

} // namespace corbelan

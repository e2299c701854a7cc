#pragma once

#include <QJsonObject>

namespace corbelan {

struct RecoveryKitFolderReport;

// JSON forms of the recovery-kit records. Keys are the field names; optional fields are left out
// when absent; decoding throws JsonDecodeError naming the key path when a required field is
// missing or has the wrong type, or a state is unknown.
[[nodiscard]] QJsonObject toJson(const RecoveryKitFolderReport &report);
[[nodiscard]] RecoveryKitFolderReport recoveryKitFolderReportFromJson(const QJsonObject &object);

} // namespace corbelan

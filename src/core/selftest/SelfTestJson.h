#pragma once

#include "selftest/ReleaseDiagnostics.h"
#include "selftest/RuntimeCheck.h"

#include <QJsonObject>

namespace corbelan {

class JsonReader;

// JSON forms of the self-test reports: keys are the field names, absent optional fields are left
// out.
[[nodiscard]] QJsonObject toJson(const RuntimeCheck::Item &item);
[[nodiscard]] RuntimeCheck::Item runtimeCheckItemFromJson(const JsonReader &reader);
[[nodiscard]] QJsonObject toJson(const RuntimeCheck::Report &report);
[[nodiscard]] RuntimeCheck::Report runtimeCheckReportFromJson(const QJsonObject &object);
[[nodiscard]] QJsonObject toJson(const ReleaseDiagnostics::Report &report);

} // namespace corbelan

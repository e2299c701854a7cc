#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace corbelan {

// ISO 8601 internet date-time in UTC without fractional seconds: 2024-05-01T09:30:00Z.
[[nodiscard]] QString formatIsoDate(const QDateTime &dateTime);

// Accepts an internet date-time with "Z" or a numeric offset and optional fractional seconds;
// the result is in UTC. Anything else gives nullopt.
[[nodiscard]] std::optional<QDateTime> parseIsoDate(const QString &text);

} // namespace corbelan

#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace corbelan::Formats {

// A moment in the user's time zone as the medium date and the short time, with "Today" or
// "Yesterday" in place of the date when it falls on one of those days as seen at `now`.
[[nodiscard]] QString dateTime(const QDateTime &moment, const QDateTime &now = QDateTime::currentDateTime(),
                               const QLocale &locale = QLocale());

} // namespace corbelan::Formats

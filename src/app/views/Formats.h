#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace corbelan::Formats {

// A day in the locale's medium style: the long style without the weekday and with the month
// abbreviated ("May 13, 2024" in American English, "13 May 2024" in British English).
[[nodiscard]] QString mediumDate(const QDate &date, const QLocale &locale = QLocale());

// A moment in the user's time zone as the medium date and the short time, with "Today" or
// "Yesterday" in place of the date when it falls on one of those days as seen at `now`.
[[nodiscard]] QString dateTime(const QDateTime &moment, const QDateTime &now = QDateTime::currentDateTime(),
                               const QLocale &locale = QLocale());

} // namespace corbelan::Formats

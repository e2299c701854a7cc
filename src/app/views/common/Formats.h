#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace corbelan {
struct ExternalDisk;
struct TimeMachineDestination;
} // namespace corbelan

namespace corbelan::Formats {

// A byte count as the file manager writes it ("912.5 MB").
[[nodiscard]] QString bytes(qint64 bytes);

// The age of a past moment: "about an hour ago" below two hours (and for a moment in the
// future), whole hours below a day, whole days after.
[[nodiscard]] QString relative(const QDateTime &moment, const QDateTime &now = QDateTime::currentDateTimeUtc());

// One Time Machine destination: name, kind, encryption and free space, joined with " · ".
[[nodiscard]] QString destination(const TimeMachineDestination &destination);

// One external disk: name, size, connection, its volumes and whether it holds backups.
[[nodiscard]] QString disk(const ExternalDisk &disk);

// The calendar day of a release in the medium date style; read in UTC, so a date stored as
// midnight UTC shows the same day in every time zone.
[[nodiscard]] QString releaseDate(const QDateTime &date, const QLocale &locale = QLocale());

// A moment in the user's time zone as the medium date and the short time, with "Today" or
// "Yesterday" in place of the date when it falls on one of those days as seen at `now`.
[[nodiscard]] QString dateTime(const QDateTime &moment, const QDateTime &now = QDateTime::currentDateTime(),
                               const QLocale &locale = QLocale());

// A path with the home folder shown as "~" ("~/.local/share/Corbelan").
[[nodiscard]] QString homeShortened(const QString &path, const QString &home);

} // namespace corbelan::Formats

#pragma once

#include <QLocale>
#include <QString>

namespace corbelan {

// The dates of the knowledge package ("yyyy-MM-dd") as people read them.
namespace DateText {

// The date in the medium style of `locale` (in English "Sep 16, 2024"): the locale's long form
// without the weekday and with the month abbreviated. Text that is not exactly a valid
// "yyyy-MM-dd" date comes back unchanged. The dates carry no time, so no time zone moves them.
[[nodiscard]] QString medium(const QString &text, const QLocale &locale = QLocale());

} // namespace DateText

} // namespace corbelan

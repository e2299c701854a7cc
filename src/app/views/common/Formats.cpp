#include "Formats.h"

#include "DateText.h"

namespace corbelan::Formats {

QString dateTime(const QDateTime &moment, const QDateTime &now, const QLocale &locale)
{
    const QDateTime local = moment.toLocalTime();
    const QDate today = now.toLocalTime().date();
    QString day;
    if (local.date() == today)
        day = QStringLiteral("Today");
    else if (local.date() == today.addDays(-1))
        day = QStringLiteral("Yesterday");
    else
        day = DateText::medium(local.date().toString(Qt::ISODate), locale);
    return day + QStringLiteral(", ") + locale.toString(local.time(), QLocale::ShortFormat);
}

} // namespace corbelan::Formats

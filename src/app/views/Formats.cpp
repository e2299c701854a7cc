#include "views/Formats.h"

#include <QRegularExpression>

namespace corbelan::Formats {

namespace {

// The locale's long date pattern turned medium: the weekday and the punctuation that follows
// or precedes it go, full month names become abbreviations.
QString mediumPattern(const QLocale &locale)
{
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("\\s*[,.]?\\s*dddd\\s*[,.]?\\s*"));
    pattern.replace(weekday, QStringLiteral(" "));
    pattern.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return pattern.trimmed();
}

} // namespace

QString mediumDate(const QDate &date, const QLocale &locale)
{
    return locale.toString(date, mediumPattern(locale));
}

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
        day = mediumDate(local.date(), locale);
    return day + QStringLiteral(", ") + locale.toString(local.time(), QLocale::ShortFormat);
}

} // namespace corbelan::Formats

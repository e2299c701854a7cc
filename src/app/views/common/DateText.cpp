#include "views/common/DateText.h"

#include <QDate>
#include <QRegularExpression>

namespace corbelan {

namespace {

// Qt offers a short and a long form only; the medium one is the long one without the weekday
// ("dddd") and with the abbreviated month name.
QString mediumFormat(const QLocale &locale)
{
    static const QRegularExpression weekday(QStringLiteral("d{3,}[,.]?\\s*"));
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.remove(weekday);
    format.replace(QLatin1String("MMMM"), QLatin1String("MMM"));
    static const QRegularExpression looseEnds(QStringLiteral("^[\\s,]+|[\\s,]+$"));
    format.remove(looseEnds);
    return format;
}

} // namespace

QString DateText::medium(const QString &text, const QLocale &locale)
{
    static const QRegularExpression isoDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!isoDate.match(text).hasMatch())
        return text;
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return text;
    return locale.toString(date, mediumFormat(locale));
}

} // namespace corbelan

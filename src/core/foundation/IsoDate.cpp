#include "foundation/IsoDate.h"

#include <QRegularExpression>

namespace corbelan {

QString formatIsoDate(const QDateTime &dateTime)
{
    return dateTime.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'"));
}

std::optional<QDateTime> parseIsoDate(const QString &text)
{
    // Qt's ISODate parser also takes dates without a time or a zone; the internet form needs both.
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9]{4}-[0-9]{2}-[0-9]{2}[Tt][0-9]{2}:[0-9]{2}:[0-9]{2}(?:\\.[0-9]{1,9})?"
                       "(?:[Zz]|[+-][0-9]{2}:[0-9]{2})")));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    QString normalised = text.toUpper();
    const QDateTime parsed = QDateTime::fromString(normalised, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toUTC();
}

} // namespace corbelan

#include "views/overview/DateText.h"

#include "views/Formats.h"

#include <QDate>
#include <QRegularExpression>

namespace corbelan::DateText {

QString medium(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    if (!pattern.match(text).hasMatch())
        return text;
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return text;
    // A calendar day has no time zone of its own: it is shown as the day it names.
    return Formats::mediumDate(date);
}

} // namespace corbelan::DateText

#include "MacNaming.h"

#include <QStringList>

#include <algorithm>

namespace corbelan {

namespace {

// Sorts "Late 2014" before "Mid 2015" and "Early 2015" before "Mid 2015": the year, then the
// season's place in the year.
QString yearKey(const QString &qualifier)
{
    const QStringList words = qualifier.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString year = words.isEmpty() ? QString() : words.last();
    if (qualifier.startsWith(QLatin1String("Early")))
        return year + QLatin1Char('1');
    if (qualifier.startsWith(QLatin1String("Mid")))
        return year + QLatin1Char('2');
    if (qualifier.startsWith(QLatin1String("Late")))
        return year + QLatin1Char('3');
    return year + QLatin1Char('0');
}

struct SplitName
{
    // The name up to and including the last "(", then the qualifiers that stay.
    QString key;
    QString year;
};

std::optional<SplitName> splitYear(const QString &part)
{
    if (!part.endsWith(QLatin1Char(')')) || !part.contains(QLatin1Char('(')))
        return std::nullopt;
    const qsizetype open = part.lastIndexOf(QLatin1Char('('));
    const QString inner = part.mid(open + 1, part.size() - 1 - (open + 1));
    QStringList pieces = inner.split(QStringLiteral(", "));
    const QString year = pieces.takeLast();
    return SplitName{part.left(open + 1) + pieces.join(QStringLiteral(", ")), year};
}

} // namespace

QString MacNaming::display(const QString &name)
{
    const QStringList parts = name.split(QStringLiteral(" / "));
    if (parts.size() < 2)
        return name;

    QString key;
    QStringList years;
    for (const QString &part : parts) {
        const std::optional<SplitName> split = splitYear(part);
        if (!split)
            return name;
        if (years.isEmpty())
            key = split->key;
        else if (split->key != key)
            return name;
        years.append(split->year);
    }

    std::stable_sort(years.begin(), years.end(),
                     [](const QString &left, const QString &right) { return yearKey(left) < yearKey(right); });
    const QString separator = key.endsWith(QLatin1Char('(')) ? QString() : QStringLiteral(", ");
    return key + separator + years.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

MacFamily macFamilyFrom(const std::optional<QString> &identifier, const std::optional<QString> &name)
{
    const QString id = identifier.value_or(QString());
    if (id.startsWith(QLatin1String("iMac")))
        return MacFamily::Desktop;
    if (id.startsWith(QLatin1String("MacBook")))
        return MacFamily::Laptop;
    if (id.startsWith(QLatin1String("Macmini")))
        return MacFamily::Mini;
    if (id.startsWith(QLatin1String("MacPro")))
        return MacFamily::Tower;

    const QString lowered = name.value_or(QString()).toLower();
    if (lowered.contains(QLatin1String("macbook")))
        return MacFamily::Laptop;
    if (lowered.contains(QLatin1String("imac")))
        return MacFamily::Desktop;
    if (lowered.contains(QLatin1String("mac mini")))
        return MacFamily::Mini;
    if (lowered.contains(QLatin1String("mac pro")))
        return MacFamily::Tower;
    return MacFamily::Generic;
}

} // namespace corbelan

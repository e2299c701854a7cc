#include "system/VersionOrder.h"

#include <QList>

#include <algorithm>
#include <cmath>

namespace corbelan {
namespace {

bool isAsciiDigit(QChar character)
{
    return character >= u'0' && character <= u'9';
}

// The digit run starting at `index` without its leading zeros; `index` moves past the run.
QStringView significantDigits(const QString &text, qsizetype &index)
{
    while (index < text.size() && text.at(index) == u'0' && index + 1 < text.size() && isAsciiDigit(text.at(index + 1)))
        ++index;
    const qsizetype start = index;
    while (index < text.size() && isAsciiDigit(text.at(index)))
        ++index;
    return QStringView(text).mid(start, index - start);
}

// A piece reads as a number only when it is made wholly of ASCII digits and its value is finite
// (several hundred digits would read as infinity).
bool readsAsNumber(QStringView piece)
{
    if (piece.isEmpty() || !std::all_of(piece.begin(), piece.end(), isAsciiDigit))
        return false;
    bool ok = false;
    const double value = piece.toDouble(&ok);
    return ok && std::isfinite(value);
}

} // namespace

int compareVersionsNumerically(const QString &left, const QString &right)
{
    qsizetype l = 0;
    qsizetype r = 0;
    while (l < left.size() && r < right.size()) {
        if (isAsciiDigit(left.at(l)) && isAsciiDigit(right.at(r))) {
            // Digit runs of any length compare as numbers: more significant digits is larger,
            // equal lengths compare digit by digit.
            const QStringView a = significantDigits(left, l);
            const QStringView b = significantDigits(right, r);
            if (a.size() != b.size())
                return a.size() < b.size() ? -1 : 1;
            if (const int order = a.compare(b); order != 0)
                return order < 0 ? -1 : 1;
            continue;
        }
        if (left.at(l) != right.at(r))
            return left.at(l) < right.at(r) ? -1 : 1;
        ++l;
        ++r;
    }
    if (l < left.size())
        return 1;
    if (r < right.size())
        return -1;
    return 0;
}

std::optional<double> majorVersionOf(const std::optional<QString> &version)
{
    if (!version)
        return std::nullopt;
    QList<QStringView> numbers;
    for (const QStringView piece : QStringView(*version).split(u'.', Qt::SkipEmptyParts)) {
        if (readsAsNumber(piece))
            numbers.append(piece);
        if (numbers.size() == 2)
            break;
    }
    if (numbers.isEmpty())
        return std::nullopt;
    const double first = numbers.first().toDouble();
    if (numbers.size() == 1 || first != 10)
        return first;
    bool ok = false;
    const qint64 second = numbers.at(1).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return QStringLiteral("10.%1").arg(second).toDouble();
}

} // namespace corbelan

#include "system/VersionOrder.h"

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

} // namespace corbelan

#include "health/SessionAnalyzerWording.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace corbelan::SessionAnalyzer {
namespace {

// Shown for a figure that is not a finite number; measured values never are.
const QString kNoFigure = QStringLiteral("—");

// Rounds half away from zero into a signed 64-bit value; a rounded value beyond that range is
// held at its end. nullopt for NaN and infinities.
std::optional<qint64> wholeNumber(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double rounded = std::round(value);
    // 2^63 is the first double past the largest signed 64-bit value.
    constexpr double kLimit = 9223372036854775808.0;
    if (rounded >= kLimit)
        return std::numeric_limits<qint64>::max();
    if (rounded < -kLimit)
        return std::numeric_limits<qint64>::min();
    // The conversion to an integer also turns -0.0 into 0, so nothing reads "-0".
    return static_cast<qint64>(rounded);
}

// Plain decimal digits whatever the locale: no grouping, no plus sign.
QString digits(qint64 value)
{
    return QString::number(value);
}

} // namespace

std::optional<double> mean(const QList<double> &values)
{
    if (values.isEmpty())
        return std::nullopt;
    double sum = 0;
    for (const double value : values)
        sum += value;
    return sum / static_cast<double>(values.size());
}

QString percent(double fraction)
{
    // The multiplication comes first: 0.285 becomes 28.499999999999996 and reads 28%.
    const auto whole = wholeNumber(fraction * 100.0);
    return (whole ? digits(*whole) : kNoFigure) + QLatin1Char('%');
}

QString celsius(double degrees)
{
    const auto whole = wholeNumber(degrees);
    return (whole ? digits(*whole) : kNoFigure) + QStringLiteral(" °C");
}

QString duration(double seconds)
{
    const auto whole = wholeNumber(seconds);
    if (!whole)
        return kNoFigure + QStringLiteral(" seconds");
    const qint64 total = *whole;
    if (total <= 59)
        return digits(total) + QStringLiteral(" seconds");
    if (total < 3600) {
        const qint64 remainder = total % 60;
        if (remainder == 0)
            return digits(total / 60) + QStringLiteral(" min");
        return QStringLiteral("%1 min %2 s").arg(digits(total / 60), digits(remainder));
    }
    return QStringLiteral("%1 h %2 min").arg(digits(total / 3600), digits((total / 60) % 60));
}

namespace {

QString joinedWith(const QStringList &items, const QString &last)
{
    if (items.isEmpty())
        return {};
    if (items.size() == 1)
        return items.first();
    return items.first(items.size() - 1).join(QStringLiteral(", ")) + last + items.last();
}

} // namespace

QString list(const QStringList &items)
{
    return joinedWith(items, QStringLiteral(" and "));
}

QString alternatives(const QStringList &items)
{
    return joinedWith(items, QStringLiteral(" or "));
}

QString bytes(quint64 count)
{
    constexpr quint64 kLargest = static_cast<quint64>(std::numeric_limits<qint64>::max());
    const qint64 limited = static_cast<qint64>(std::min(count, kLargest));
    return QLocale().formattedDataSize(limited, 1, QLocale::DataSizeTraditionalFormat);
}

QString otherAppsName()
{
    return QStringLiteral("Other apps");
}

QString unmeasuredName()
{
    return QStringLiteral("System & other users");
}

} // namespace corbelan::SessionAnalyzer

/*
 * Writes vitals figures as short display strings and picks the tone of a temperature. Percentages,
 * temperatures and fan speeds pass through rounded(), which rejects values that do not fit an
 * integer before they are cast. Sizes and rates are left to QLocale, with counts limited to the
 * signed 64-bit range where they could exceed it.
 */
#include "health/VitalsFormat.h"

#include "health/ThermalProfile.h"
#include "health/VitalsSample.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace corbelan::VitalsFormat {
namespace {

const QString kNoFigure = QStringLiteral("—");
// An Intel processor this close to its limit runs hot enough to mention.
constexpr double kCautionMargin = 3;
// Without a rated limit, Intel's usual 100 °C.
constexpr double kUnratedCaution = 97;

// Rounded half away from zero; nullopt when it is not finite or does not fit 64 bits.
std::optional<qint64> rounded(double value)
{
    const double whole = std::round(value);
    // 2^63 is the first double past the largest signed 64-bit value.
    if (!std::isfinite(whole) || whole >= 9223372036854775808.0 || whole < -9223372036854775808.0)
        return std::nullopt;
    // Converting also turns -0.0 into 0, so nothing reads "-0".
    return static_cast<qint64>(whole);
}

QString plain(std::optional<double> value)
{
    if (!value)
        return {};
    const std::optional<qint64> whole = rounded(*value);
    return whole ? QString::number(*whole) : kNoFigure;
}

} // namespace

QString percent(std::optional<double> fraction)
{
    // The explicit optional type is needed because a plain double and nullopt have no common type
    // for the conditional operator.
    return plain(fraction ? std::optional<double>(*fraction * 100.0) : std::nullopt);
}

QString celsius(std::optional<double> degrees)
{
    return plain(degrees);
}

QString rpm(double value)
{
    const std::optional<qint64> whole = rounded(value);
    if (!whole)
        return kNoFigure;
    return QLocale().toString(*whole);
}

std::optional<QString> fanRange(const FanReading &fan)
{
    if (!fan.maximumIsReliable) {
        if (!fan.targetRPM)
            return std::nullopt;
        return QStringLiteral("Controller target %1 rpm").arg(rpm(*fan.targetRPM));
    }
    if (!fan.maximumRPM)
        return std::nullopt;
    const double maximum = *fan.maximumRPM;
    // The bands allow for readings that wobble around the maximum. With a maximum of 6000, more
    // than 6120 rpm reads as above it, 5820 to 6120 as at it, and anything lower shows the range.
    if (fan.rpm > 1.02 * maximum)
        return QStringLiteral("Above its reported max of %1 rpm").arg(rpm(maximum));
    if (fan.rpm >= 0.97 * maximum)
        return QStringLiteral("At its reported max of %1 rpm").arg(rpm(maximum));
    // A missing minimum is shown as 0.
    return QStringLiteral("Reported range %1–%2 rpm").arg(rpm(fan.minimumRPM.value_or(0)), rpm(maximum));
}

QString bytes(quint64 count)
{
    // formattedDataSize takes a signed count, so a larger unsigned value would turn negative in
    // the cast without this cap.
    constexpr quint64 kLargest = static_cast<quint64>(std::numeric_limits<qint64>::max());
    return QLocale().formattedDataSize(static_cast<qint64>(std::min(count, kLargest)), 1,
                                       QLocale::DataSizeTraditionalFormat);
}

QString diskBytes(qint64 count)
{
    return QLocale().formattedDataSize(count, 1, QLocale::DataSizeSIFormat);
}

QString rate(std::optional<double> bytesPerSecond)
{
    if (!bytesPerSecond || !std::isfinite(*bytesPerSecond))
        return kNoFigure;
    const double value = *bytesPerSecond;
    // Cut toward zero rather than rounded, so 999.9 reads "999 B/s" and never "1000 B/s".
    if (value < 1000)
        return QString::number(static_cast<qint64>(std::trunc(value))) + QStringLiteral(" B/s");
    // The cap is the largest double below 2^63. The largest qint64 has no exact double and would
    // round up to 2^63, which is out of range for the cast.
    const double truncated = std::min(std::trunc(value), 9223372036854774784.0);
    return diskBytes(static_cast<qint64>(truncated)) + QStringLiteral("/s");
}

QString elapsed(double seconds)
{
    // Clamped before the cast so that huge values stay in range; a value that is not finite reads
    // "0:00".
    const qint64 whole = std::isfinite(seconds) ? static_cast<qint64>(std::clamp(std::trunc(seconds), -1e15, 1e15)) : 0;
    if (whole < 3600)
        return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
    // 3725 seconds give 1 hour, 62 % 60 = 2 minutes and 5 seconds: "1:02:05".
    return QStringLiteral("%1:%2:%3")
        .arg(whole / 3600)
        .arg((whole / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

Tone temperatureTone(std::optional<double> degrees, const std::optional<ThermalProfile> &profile)
{
    if (!degrees)
        return Tone::Info;
    const ThermalProfile &used = profile ? *profile : ThermalProfile::unknownIntel();
    if (used.architecture != ThermalProfile::Architecture::Intel)
        return Tone::Info;
    // A junction limit of 105 gives caution from 102 upward, with 102 itself included.
    const double threshold = used.junctionLimitCelsius ? *used.junctionLimitCelsius - kCautionMargin : kUnratedCaution;
    return *degrees >= threshold ? Tone::Caution : Tone::Info;
}

} // namespace corbelan::VitalsFormat

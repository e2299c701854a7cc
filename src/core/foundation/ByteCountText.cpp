#include "foundation/ByteCountText.h"

#include <QLocale>

namespace corbelan {

QString fileStyleByteCount(qint64 bytes)
{
    const QLocale locale = QLocale::system();
    if (bytes < 1000)
        return bytes == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(bytes);
    static constexpr struct
    {
        double scale;
        const char *unit;
        int decimals;
    } kUnits[] = {{1e3, "KB", 0}, {1e6, "MB", 1}, {1e9, "GB", 2}, {1e12, "TB", 2}};
    const auto *unit = &kUnits[0];
    for (const auto &candidate : kUnits) {
        if (static_cast<double>(bytes) >= candidate.scale)
            unit = &candidate;
    }
    QString number = locale.toString(static_cast<double>(bytes) / unit->scale, 'f', unit->decimals);
    if (unit->decimals > 0) {
        const QString zeros = locale.decimalPoint() + QString(unit->decimals, locale.zeroDigit().at(0));
        if (number.endsWith(zeros))
            number.chop(zeros.size());
    }
    return number + QLatin1Char(' ') + QLatin1String(unit->unit);
}

} // namespace corbelan

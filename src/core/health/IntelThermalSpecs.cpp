/*
 * Keeps two lists of processor numbers, one per rated limit, and folds them into a single hash
 * from number to degrees Celsius. A pattern search takes a processor number out of a brand string
 * in the spelling the hash uses for its keys, so its result can be looked up as it is. The two
 * steps can fail separately: a brand may hold no number, and a number found may have no row.
 */
#include "health/IntelThermalSpecs.h"

#include <QRegularExpression>

#include <array>

namespace corbelan::IntelThermalSpecs {
namespace {

constexpr std::array kRatedFor105{
    "i5-3317U", "i5-3427U",  "i5-5250U",  "i5-5257U",  "i5-5287U",  "i5-5350U", "i7-3520M", "i7-3615QM",
    "i7-3667U", "i7-3720QM", "i7-3740QM", "i7-3820QM", "i7-3840QM", "i7-5557U", "i7-5650U",
};

constexpr std::array kRatedFor100{
    "i3-1000NG4", "i3-8100",   "i3-8100B",  "i5-1030NG7", "i5-1038NG7", "i5-10500",  "i5-10600",  "i5-4250U",
    "i5-4258U",   "i5-4260U",  "i5-4278U",  "i5-4288U",   "i5-4308U",   "i5-6267U",  "i5-6287U",  "i5-6360U",
    "i5-7267U",   "i5-7287U",  "i5-7360U",  "i5-8210Y",   "i5-8257U",   "i5-8259U",  "i5-8279U",  "i5-8500",
    "i5-8500B",   "i5-8600",   "i5-9600K",  "i7-1060NG7", "i7-1068NG7", "i7-10700K", "i7-4558U",  "i7-4578U",
    "i7-4650U",   "i7-4750HQ", "i7-4770HQ", "i7-4850HQ",  "i7-4870HQ",  "i7-4960HQ", "i7-4980HQ", "i7-6567U",
    "i7-6660U",   "i7-6700HQ", "i7-6820HQ", "i7-6920HQ",  "i7-7567U",   "i7-7660U",  "i7-7700HQ", "i7-7820HQ",
    "i7-7920HQ",  "i7-8557U",  "i7-8559U",  "i7-8569U",   "i7-8700",    "i7-8700B",  "i7-8750H",  "i7-8850H",
    "i7-9750H",   "i9-10910",  "i9-8950HK", "i9-9880H",   "i9-9900K",   "i9-9980HK",
};

} // namespace

const QHash<QString, double> &junctionCelsius()
{
    static const QHash<QString, double> table = [] {
        QHash<QString, double> limits;
        for (const char *number : kRatedFor105)
            limits.insert(QString::fromLatin1(number), 105.0);
        // insert replaces an existing value, so a number put in both lists would end up at 100.
        for (const char *number : kRatedFor100)
            limits.insert(QString::fromLatin1(number), 100.0);
        return limits;
    }();
    return table;
}

std::optional<QString> processorNumber(const QString &brand)
{
    // Core i3/i5/i7/i9 first, then Xeon W, then Core m; the leftmost match of the first that matches.
    static const std::array<QRegularExpression, 3> patterns{
        QRegularExpression(QStringLiteral("i[3579]-[0-9]{4,5}[A-Z]{0,3}[0-9]?")),
        QRegularExpression(QStringLiteral("W-[0-9]{4}[A-Z]?")),
        QRegularExpression(QStringLiteral("m[357]-[0-9]{4}[A-Z]{0,2}")),
    };
    // The patterns are case-sensitive and not anchored, so text around the number is ignored:
    // "Core i7-8850H CPU" gives "i7-8850H". The optional last digit keeps numbers such as
    // "i7-1060NG7" whole; without it the lookup key would lose its 7.
    for (const QRegularExpression &pattern : patterns) {
        const QRegularExpressionMatch match = pattern.match(brand);
        if (match.hasMatch())
            return match.captured(0);
    }
    return std::nullopt;
}

} // namespace corbelan::IntelThermalSpecs

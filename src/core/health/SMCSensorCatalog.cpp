/*
 * Turns a controller's key list and raw values into labelled temperature and fan readings.
 * temperatureKeys picks the keys to ask for; the values read for them go to temperatures, which
 * drops implausible ones before the Apple silicon or Intel labeller sees them. Fans take another
 * route: fans builds key names from an index, reads them through the caller's function and asks
 * the tracker about the ceiling. Apart from constant tables, the tracker is the one piece of
 * state, and a caller who wants it to last passes its own.
 */
#include "health/SMCSensorCatalog.h"

#include <QRegularExpression>

#include <algorithm>

namespace corbelan::SMCSensorCatalog {
namespace {

using Kind = TemperatureReading::Kind;

// Keeps the fan index to one digit, so the names built in fans run from F0Ac to F5Ac and stay four
// characters long.
constexpr int kMaximumFans = 6;

const QStringList &intelPreferredKeys()
{
    // Holds each key that the Intel labelling looks up by name. A key added there but not here is
    // never requested by temperatureKeys, so its reading would not appear.
    static const QStringList keys{QStringLiteral("TCXc"), QStringLiteral("TC0D"), QStringLiteral("TC0E"),
                                  QStringLiteral("TC0F"), QStringLiteral("TC0H"), QStringLiteral("TC0P"),
                                  QStringLiteral("TG0D"), QStringLiteral("TG1D"), QStringLiteral("TG0P"),
                                  QStringLiteral("TG0H"), QStringLiteral("TM0P"), QStringLiteral("TH0a"),
                                  QStringLiteral("TH0x"), QStringLiteral("TH0A"), QStringLiteral("TA0P"),
                                  QStringLiteral("TB0T"), QStringLiteral("TPCD"), QStringLiteral("Ts0P")};
    return keys;
}

const QRegularExpression &perCorePattern()
{
    // One digit between fixed letters: TC3c matches, TCXc and TC0P do not. intelReadings relies on
    // that digit being at position 2.
    static const QRegularExpression pattern(QStringLiteral("^TC[0-9]c$"));
    return pattern;
}

struct LabelRow
{
    const char *key;
    const char *label;
    Kind kind;
};

// Row order is display order for these sensors on Intel.
constexpr LabelRow kLabelTable[] = {
    {"TM0P", "Memory", Kind::Memory},   {"TPCD", "Platform controller", Kind::Other},
    {"TB0T", "Battery", Kind::Battery}, {"TA0P", "Ambient air", Kind::Ambient},
    {"Ts0P", "Palm rest", Kind::Other},
};

QList<TemperatureReading> appleSiliconReadings(const QMap<QString, double> &kept)
{
    // QMap iterates in ascending key order.
    QList<TemperatureReading> readings;
    // Upper case sorts before lower case, so batteries come first, then Te, Tg and Tp. A key with
    // another prefix is dropped.
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
        const QString &key = it.key();
        if (key.startsWith(QLatin1String("Tp")) || key.startsWith(QLatin1String("Te")))
            readings.append({key, QStringLiteral("CPU sensor ") + key, Kind::Cpu, it.value()});
        else if (key.startsWith(QLatin1String("Tg")))
            readings.append({key, QStringLiteral("GPU sensor ") + key, Kind::Gpu, it.value()});
        else if (key.startsWith(QLatin1String("TB")))
            readings.append({key, QStringLiteral("Battery"), Kind::Battery, it.value()});
    }
    return readings;
}

// The order of `keys` is the order of preference. The map has already lost its implausible values,
// so a preferred sensor with a nonsense reading gives way to the next one.
std::optional<QString> firstPresent(const QMap<QString, double> &kept, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        if (kept.contains(QLatin1String(key)))
            return QString::fromLatin1(key);
    }
    return std::nullopt;
}

void appendGraphics(QList<TemperatureReading> &readings, const QMap<QString, double> &kept)
{
    QStringList dies;
    for (const char *key : {"TG0D", "TG1D"}) {
        if (kept.contains(QLatin1String(key)))
            dies.append(QString::fromLatin1(key));
    }
    // Numbers are given when both dies report; a lone TG1D is labelled plain "GPU". The proximity
    // sensor stands in when neither die does.
    if (dies.size() == 2) {
        readings.append({dies.at(0), QStringLiteral("GPU 1"), Kind::Gpu, kept.value(dies.at(0))});
        readings.append({dies.at(1), QStringLiteral("GPU 2"), Kind::Gpu, kept.value(dies.at(1))});
    } else if (dies.size() == 1) {
        readings.append({dies.at(0), QStringLiteral("GPU"), Kind::Gpu, kept.value(dies.at(0))});
    } else if (const std::optional<QString> proximity = firstPresent(kept, {"TG0P", "TG0H"})) {
        readings.append({*proximity, QStringLiteral("GPU proximity"), Kind::Gpu, kept.value(*proximity)});
    }
}

QList<TemperatureReading> intelReadings(const QMap<QString, double> &kept)
{
    QList<TemperatureReading> readings;
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
        if (perCorePattern().match(it.key()).hasMatch()) {
            // Key digits count from 0 and labels from 1: TC0c becomes "CPU core 1".
            const int core = it.key().at(2).digitValue() + 1;
            readings.append({it.key(), QStringLiteral("CPU core ") + QString::number(core), Kind::Cpu, it.value()});
        }
    }
    const QString proximity = QStringLiteral("TC0P");
    // Without per-core sensors one CPU reading is chosen: the first die sensor present, else the
    // proximity sensor.
    if (readings.isEmpty()) {
        if (const std::optional<QString> die = firstPresent(kept, {"TCXc", "TC0D", "TC0E", "TC0F", "TC0H"}))
            readings.append({*die, QStringLiteral("CPU die"), Kind::Cpu, kept.value(*die)});
        else if (kept.contains(proximity))
            readings.append({proximity, QStringLiteral("CPU proximity"), Kind::Cpu, kept.value(proximity)});
    }
    // Adds the proximity sensor beside core or die readings as Other, so it does not count as a
    // second CPU temperature. If it was already used as the CPU reading it is the first entry, and
    // this test prevents a duplicate.
    if (kept.contains(proximity) && (readings.isEmpty() || readings.constFirst().key != proximity))
        readings.append({proximity, QStringLiteral("CPU proximity"), Kind::Other, kept.value(proximity)});
    appendGraphics(readings, kept);
    for (const LabelRow &row : kLabelTable) {
        const QString key = QString::fromLatin1(row.key);
        if (kept.contains(key))
            readings.append({key, QString::fromLatin1(row.label), row.kind, kept.value(key)});
    }
    if (const std::optional<QString> ssd = firstPresent(kept, {"TH0a", "TH0x", "TH0A"}))
        readings.append({*ssd, QStringLiteral("SSD"), Kind::Storage, kept.value(*ssd)});
    return readings;
}

std::optional<double> kept(std::optional<double> value, double low, double high, bool lowInclusive)
{
    // The comparisons are negated so that NaN, which fails every comparison, is rejected too.
    if (!value || !(lowInclusive ? *value >= low : *value > low) || !(*value <= high))
        return std::nullopt;
    return value;
}

} // namespace

bool isPlausibleCelsius(double value)
{
    // Both bounds are included, so 5 and 125 pass, while 0 and NaN fail.
    return value >= kPlausibleCelsiusMinimum && value <= kPlausibleCelsiusMaximum;
}

bool isPlausibleRPM(double value)
{
    // 0 passes, so a stopped fan stays in the list.
    return value >= kPlausibleRPMMinimum && value <= kPlausibleRPMMaximum;
}

QList<QString> temperatureKeys(const QMap<QString, QString> &available, bool appleSilicon)
{
    QList<QString> keys;
    if (appleSilicon) {
        for (auto it = available.cbegin(); it != available.cend(); ++it) {
            const QString &key = it.key();
            // The type must match with its trailing blank. The battery keys below are taken
            // whatever their type.
            if (it.value() == QLatin1String("flt ")
                && (key.startsWith(QLatin1String("Tp")) || key.startsWith(QLatin1String("Te"))
                    || key.startsWith(QLatin1String("Tg"))))
                keys.append(key);
        }
        for (const char *battery : {"TB0T", "TB1T"}) {
            if (available.contains(QLatin1String(battery)))
                keys.append(QString::fromLatin1(battery));
        }
        return keys;
    }
    // Core keys first, then the preferred ones. No preferred key matches the core pattern, so no
    // key is listed twice.
    for (auto it = available.cbegin(); it != available.cend(); ++it) {
        if (perCorePattern().match(it.key()).hasMatch())
            keys.append(it.key());
    }
    for (const QString &key : intelPreferredKeys()) {
        if (available.contains(key))
            keys.append(key);
    }
    return keys;
}

QList<TemperatureReading> temperatures(const QMap<QString, double> &values, bool appleSilicon)
{
    // Filtering comes before labelling because the fallbacks there test for presence alone; an
    // implausible TC0D left in the map would hide a good TC0E.
    QMap<QString, double> plausible;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (isPlausibleCelsius(it.value()))
            plausible.insert(it.key(), it.value());
    }
    return appleSilicon ? appleSiliconReadings(plausible) : intelReadings(plausible);
}

QList<FanReading> fans(qint64 count, const std::function<std::optional<double>(const QString &)> &read,
                       FanCeilingTracker &tracker)
{
    QList<FanReading> result;
    // A count of 0 or less gives an empty list.
    for (qint64 index = 0; index < std::min<qint64>(count, kMaximumFans); ++index) {
        const QString prefix = QStringLiteral("F") + QString::number(index);
        const std::optional<double> rpm = read(prefix + QLatin1String("Ac"));
        if (!rpm || !isPlausibleRPM(*rpm))
            continue;
        FanReading fan;
        // The controller's own index, not the position in the list: if fan 0 is skipped, the next
        // entry still has index 1.
        fan.index = index;
        fan.rpm = *rpm;
        fan.minimumRPM = kept(read(prefix + QLatin1String("Mn")), 0, kPlausibleRPMMaximum, true);
        // A reported maximum of 0 says nothing.
        fan.maximumRPM = kept(read(prefix + QLatin1String("Mx")), 0, kPlausibleRPMMaximum, false);
        fan.targetRPM = kept(read(prefix + QLatin1String("Tg")), 0, kPlausibleRPMMaximum, true);
        // The tracker gets the filtered values, so a maximum of 0 or above 12000 reaches it as
        // absent.
        fan.maximumIsReliable = tracker.isReliable(index, fan.maximumRPM, fan.targetRPM);
        result.append(fan);
    }
    return result;
}

QList<FanReading> fans(qint64 count, const std::function<std::optional<double>(const QString &)> &read)
{
    // Discarded on return, so nothing it learns carries over to the next call.
    FanCeilingTracker tracker;
    return fans(count, read, tracker);
}

} // namespace corbelan::SMCSensorCatalog

#pragma once

#include "health/VitalsSample.h"
#include "views/health/HealthLinks.h"
#include "views/health/VitalsWording.h"

#include <QLocale>
#include <QSet>

#include <cmath>
#include <memory>

namespace corbelan::testing {

// The panels' number wording for tests and screenshots, standing in for the health model's:
// whole numbers rounded half away from zero, American grouping, binary byte sizes.
class PlainVitalsWording final : public VitalsWording
{
public:
    QString percent(std::optional<double> fraction) const override
    {
        return fraction ? QString::number(qint64(std::round(*fraction * 100))) : QString();
    }
    QString celsius(std::optional<double> degrees) const override
    {
        return degrees ? QString::number(qint64(std::round(*degrees))) : QString();
    }
    QString rpm(double speed) const override { return m_locale.toString(qint64(std::round(speed))); }
    QString bytes(quint64 count) const override
    {
        return m_locale.formattedDataSize(qint64(count), 1, QLocale::DataSizeTraditionalFormat);
    }
    Tone temperatureTone(std::optional<double> degrees, const std::optional<ThermalProfile> &profile) const override
    {
        if (!degrees)
            return Tone::Info;
        const ThermalProfile &used = profile ? *profile : ThermalProfile::unknownIntel();
        if (used.architecture != ThermalProfile::Architecture::Intel)
            return Tone::Info;
        const double limit = used.junctionLimitCelsius ? *used.junctionLimitCelsius - 3 : 97;
        return *degrees >= limit ? Tone::Caution : Tone::Info;
    }

private:
    QLocale m_locale{QLocale::English, QLocale::UnitedStates};
};

// A system for the openers: which paths exist, which macOS runs, and what was opened.
struct FakeLinkHost
{
    explicit FakeLinkHost(std::optional<int> macOS = std::nullopt, QSet<QString> paths = {}, bool opens = true)
        : state(std::make_shared<State>(State{std::move(paths), {}, opens}))
        , macOSMajor(macOS)
    {
    }

    [[nodiscard]] HealthLinks links() const
    {
        return HealthLinks(HealthLinks::Host{
            [state = state](const QUrl &url) {
                state->opened << url;
                return state->opens;
            },
            [state = state](const QString &path) { return state->paths.contains(path); }, macOSMajor});
    }

    struct State
    {
        QSet<QString> paths;
        QList<QUrl> opened;
        bool opens = true;
    };
    std::shared_ptr<State> state;
    std::optional<int> macOSMajor;
};

inline TemperatureReading temperature(const char *label, TemperatureReading::Kind kind, double celsius)
{
    return {QString::fromUtf8(label).left(4), QString::fromUtf8(label), kind, celsius};
}

inline FanReading fan(qint64 index, double rpm, std::optional<double> minimum, std::optional<double> maximum,
                      bool reliable, std::optional<double> target = std::nullopt)
{
    return {index, rpm, minimum, maximum, target, reliable};
}

} // namespace corbelan::testing

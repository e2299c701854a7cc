/*
 * Stands in for the system behind health links and shortens the making of readings in tests. A
 * test sets paths, version and open result, hands links() to the code under test, then reads
 * state->opened.
 */
#pragma once

#include "health/VitalsSample.h"
#include "views/health/HealthLinks.h"

#include <QSet>

#include <memory>

namespace corbelan::testing {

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
        // The lambdas hold the shared state rather than this, so the links outlive the fake and
        // the test still sees each URL they open.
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
    // The first field is the label's first four characters, so labels that start alike share it.
    return {QString::fromUtf8(label).left(4), QString::fromUtf8(label), kind, celsius};
}

inline FanReading fan(qint64 index, double rpm, std::optional<double> minimum, std::optional<double> maximum,
                      bool reliable, std::optional<double> target = std::nullopt)
{
    // The target is the last parameter but sits before reliable in FanReading.
    return {index, rpm, minimum, maximum, target, reliable};
}

} // namespace corbelan::testing

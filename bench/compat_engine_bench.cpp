// Times the compatibility engine host: loading and validating a knowledge package, then one
// `assess` call. Usage: compat_engine_bench [PACKAGE-FOLDER]; without a folder it uses the
// small fixture engine of the tests.
#include "compat/engine/CompatibilityService.h"
#include "system/HardwareProfile.h"

#include "support/BenchReport.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

namespace {

constexpr int kLoads = 30;
constexpr int kRounds = 10;
// Calls are timed 200 at a time and the total divided, so the cost of reading the clock is spread
// over the round. The label of the printed median spells out the 200, so the two must change
// together.
constexpr int kCallsPerRound = 200;

} // namespace

int main(int argc, char **argv)
{
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(TESSARY_FIXTURES_DIR "/engines/working");
    corbelan::HardwareProfile profile;
    profile.modelIdentifier = QStringLiteral("MacBookPro11,4");
    profile.osVersion = QStringLiteral("10.15.7");
    profile.graphics = {QStringLiteral("Intel Iris Pro")};
    try {
        std::vector<double> loads;
        for (int run = 0; run < kLoads; ++run) {
            QElapsedTimer timer;
            timer.start();
            // Built inside the loop, so each of the 30 samples pays for a full load. The timer is
            // read before the service goes out of scope, which keeps its destruction out of the
            // figure.
            const corbelan::CompatibilityService service(folder);
            loads.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }

        corbelan::CompatibilityService service(folder);
        (void)service.assess(profile, 14); // warm the engine's caches
        std::vector<double> perCall;
        for (int round = 0; round < kRounds; ++round) {
            QElapsedTimer timer;
            timer.start();
            for (int call = 0; call < kCallsPerRound; ++call)
                (void)service.assess(profile, 14);
            // Nanoseconds to microseconds, then per call: a round of 1,000,000 ns is 1000 us, or 5
            // us for each of the 200 calls.
            perCall.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e3 / kCallsPerRound);
        }

        std::printf("package %s\n", qPrintable(folder));
        corbelan::bench::printMedian("load and validate", loads, "ms");
        corbelan::bench::printMedian("assess, per call (rounds of 200 calls)", perCall, "us");
    } catch (const std::exception &error) {
        // A throw from a load or an assessment lands here before any median is printed, so a
        // failed run reports no figures and exits with 1.
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

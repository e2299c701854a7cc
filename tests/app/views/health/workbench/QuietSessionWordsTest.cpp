/*
 * Records the same quiet minute once for each set of readings and checks, word for word, the card
 * the Workbench shows when nothing was found. Each row pairs a callable that fills a sample with
 * the evidence text it should lead to. The loop feeds that sample to a fresh program, stops the
 * recording and reads the card's labels back from the window. The wording has to move with the
 * readings: whatever is absent from the samples must be named as not held.
 */
#include "app/views/health/HealthProgram.h"
#include "app/views/health/HealthViewTesting.h"

#include "design/ThemedLabel.h"
#include "views/health/workbench/FindingCard.h"

#include <gtest/gtest.h>

#include <functional>

namespace corbelan::testing {
namespace {

const QString kOutside =
    QStringLiteral(" If the slowdown happened, it may be outside what Tessary can measure (network "
                   "services, a specific app’s own delays, or system processes).");

// A calm reading of what the row's sampler reads, the rest left unread.
struct QuietCase
{
    // The name labels the row in a failure trace, `read` is applied to each delivered sample, and
    // `evidence` is the complete text expected under the card's heading.
    const char *name;
    std::function<void(VitalsSample &)> read;
    QString evidence;
};

// A quiet minute recorded from the sampler (which always reads the CPU), stopped and opened on
// the Workbench as the program shows it: the closing card vouches only for the readings the
// recording holds.
TEST(QuietSessionWords, TheClosingCardSaysOnlyWhatWasRead)
{
    const auto memory = [](VitalsSample &sample) {
        // 6 of 16 GiB used at normal pressure is a reading that gives the card nothing to report,
        // yet lets it vouch for memory.
        MemoryReading reading;
        reading.totalBytes = 16ULL << 30;
        reading.usedBytes = 6ULL << 30;
        reading.pressure = MemoryPressure::Normal;
        sample.memory = reading;
    };
    const QuietCase cases[] = {
        {"cpu_alone", [](VitalsSample &sample) { sample.cpu = 0.2; },
         QStringLiteral(
             "No sustained CPU load was recorded in this session; it holds no memory-pressure, speed-limit or "
             "temperature readings.")
             + kOutside},
        {"cpu_and_memory",
         [&memory](VitalsSample &sample) {
             sample.cpu = 0.2;
             memory(sample);
             // A thermal state without a speed limit or a temperature vouches for neither.
             sample.thermal = ThermalReading{ThermalLevel::Nominal, std::nullopt, ThermalSource::KernelThermalZones};
         },
         QStringLiteral("No sustained CPU load or memory pressure was recorded in this session; it holds no "
                        "speed-limit or temperature readings.")
             + kOutside},
        {"everything",
         [&memory](VitalsSample &sample) {
             sample.cpu = 0.2;
             memory(sample);
             // A speed limit of 100 still counts as a reading, so the card may say that no limit
             // was recorded.
             sample.thermal = ThermalReading{ThermalLevel::Nominal, 100, ThermalSource::MacOS};
             sample.temperatures = {temperature("CPU Core 1", TemperatureReading::Kind::Cpu, 55)};
         },
         QStringLiteral("No sustained CPU load, memory pressure, speed limit or unusual heat was recorded in this "
                        "session.")
             + kOutside},
    };
    for (const QuietCase &row : cases) {
        SCOPED_TRACE(row.name);
        // A new program for each row keeps an earlier row's session and card out of the next
        // lookup.
        HealthProgram program;
        program.showTab(HealthTab::Workbench);
        HealthModel &health = program.health();
        health.startRecording();
        for (int t = 0; t <= 60; t += 2) {
            VitalsUpdate update;
            row.read(update.sample);
            program.deliver(t, update);
        }
        health.stopRecording(PerformanceSession::EndReason::Stopped);
        program.settle();
        const auto *card = program.window()->findChild<FindingCard *>(QStringLiteral("workbench-finding-quiet"));
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(card->isVisibleTo(program.window()));
        QStringList words;
        for (const ThemedLabel *label : card->findChildren<ThemedLabel *>())
            words << label->text();
        // Every label of the card is joined in, so an extra or missing label fails the test as
        // surely as a wrong word.
        EXPECT_EQ(words.join(QLatin1Char('\n')).toStdString(),
                  (QStringLiteral("Nothing stood out\n") + row.evidence).toStdString());
    }
}

} // namespace
} // namespace corbelan::testing

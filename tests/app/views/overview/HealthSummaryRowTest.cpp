#include "views/overview/HealthSummaryRow.h"

#include "app/views/health/HealthModelHarness.h"
#include "views/overview/OverviewPage.h"

#include "CaseName.h"
#include "design/NativeButton.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

struct SummaryCase
{
    const char *name;
    HealthSummary summary;
    const char *title;
    const char *subtitle;
};

void PrintTo(const SummaryCase &summaryCase, std::ostream *out)
{
    *out << summaryCase.name;
}

const char *const kLive = "Live CPU, memory, temperatures, fans, battery and storage for this Mac.";
const char *const kNotLooked =
    "Live CPU, memory and storage for this Mac, and the sensors this system lets Tessary read.";
const QStringList kAllSensors{QStringLiteral("temperatures"), QStringLiteral("fans"), QStringLiteral("battery")};
const char *const kLastTime = "From the last time Vitals was open. Open it for live readings.";

class HealthSummaryRowText : public ::testing::TestWithParam<SummaryCase>
{
};

TEST_P(HealthSummaryRowText, NotableWarningComesFirstThenARecording)
{
    const SummaryCase &summaryCase = GetParam();
    HealthSummaryRow row(summaryCase.summary, [] {});
    QStringList texts;
    for (const QLabel *label : row.findChildren<QLabel *>())
        texts << label->text();
    EXPECT_EQ(texts, (QStringList{summaryCase.title, summaryCase.subtitle}));
}

INSTANTIATE_TEST_SUITE_P(
    Overview, HealthSummaryRowText,
    ::testing::Values(
        SummaryCase{"noReadings", {}, "Health", kNotLooked},
        SummaryCase{"everySensor", {std::nullopt, false, kAllSensors, true}, "Health", kLive},
        SummaryCase{
            "recording", {std::nullopt, true, kAllSensors, true}, "Health: recording a performance session", kLive},
        SummaryCase{"warning", {QStringLiteral("Running hot"), true, {}, true}, "Health: Running hot", kLastTime}),
    CaseName());

TEST(HealthSummaryRow, OpenVitalsRunsItsAction)
{
    int opened = 0;
    HealthSummaryRow row({}, [&opened] { ++opened; });
    EXPECT_EQ(row.objectName(), "overview-health");
    auto *button = row.findChild<NativeButton *>(QStringLiteral("overview-open-health"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->title(), "Open Vitals");
    button->activate();
    EXPECT_EQ(opened, 1);
}

// The title of the overview's health row.
QString rowTitle(const OverviewPage &page)
{
    const auto *shown = page.findChild<HealthSummaryRow *>();
    return shown ? shown->findChildren<QLabel *>().value(0)->text() : QStringLiteral("(no row)");
}

// On the overview the row follows the health model's families by itself: a recording (the
// recording family) and a reading that limits performance (the vitals family) each show after a
// turn of the event loop.
TEST(HealthSummaryRow, OnTheOverviewFollowsTheHealthFamilies)
{
    struct Row
    {
        const char *name;
        std::function<void(testing::HealthModelHarness &)> change;
        const char *title;
    };
    const Row rows[] = {
        {"recording", [](testing::HealthModelHarness &h) { h.health->startRecording(); },
         "Health: recording a performance session"},
        {"vitals",
         [](testing::HealthModelHarness &h) {
             // Readings reach the warnings while Vitals is on screen (another window here).
             h.app.model->setSection(AppSection::Health);
             h.health->setWindowVisible(true);
             for (int second = 1; second <= 4; ++second) {
                 VitalsUpdate update;
                 update.sample.cpu = 20;
                 update.sample.memory = MemoryReading{
                     16ULL << 30, 15ULL << 30, 1ULL << 30, 1ULL << 30, 2ULL << 30, 0, MemoryPressure::Critical};
                 h.deliver(second, update);
             }
         },
         "Health: Memory is limiting performance"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        testing::HealthModelHarness harness;
        OverviewPage page(*harness.app.model, *harness.app.preferences);
        testing::turnEventLoop();
        EXPECT_EQ(rowTitle(page), QStringLiteral("Health"));
        row.change(harness);
        testing::turnEventLoop();
        EXPECT_EQ(rowTitle(page), QString::fromUtf8(row.title));
    }
}

// The row follows the recording family by itself. With alerts on the sampler already runs, so a
// recording that starts and stops changes nothing the vitals family holds: only the recording
// family can bring the title and take it away.
TEST(HealthSummaryRow, OnTheOverviewFollowsARecordingThatChangesNoReading)
{
    testing::HealthModelHarness harness;
    harness.health->setAlertsEnabled(true);
    testing::turnEventLoop();
    ASSERT_TRUE(harness.health->vitalsStatus().monitoring);
    OverviewPage page(*harness.app.model, *harness.app.preferences);
    testing::turnEventLoop();
    EXPECT_EQ(rowTitle(page), QStringLiteral("Health"));

    const HealthVitalsStatus vitals = harness.health->vitalsStatus();
    harness.health->startRecording();
    testing::turnEventLoop();
    ASSERT_EQ(harness.health->vitalsStatus(), vitals);
    EXPECT_EQ(rowTitle(page), QStringLiteral("Health: recording a performance session"));

    harness.health->stopRecording(PerformanceSession::EndReason::Stopped);
    testing::turnEventLoop();
    ASSERT_EQ(harness.health->vitalsStatus(), vitals);
    EXPECT_EQ(rowTitle(page), QStringLiteral("Health"));
}

} // namespace
} // namespace corbelan

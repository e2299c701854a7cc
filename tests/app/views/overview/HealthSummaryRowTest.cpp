#include "views/overview/HealthSummaryRow.h"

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
    ::testing::Values(SummaryCase{"noReadings", {}, "Health", kLive},
                      SummaryCase{"recording", {std::nullopt, true}, "Health: recording a performance session", kLive},
                      SummaryCase{"warning", {QStringLiteral("Running hot"), true}, "Health: Running hot", kLastTime}),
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

} // namespace
} // namespace corbelan

#include "design/SegmentedControl.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <numeric>

namespace corbelan {
namespace {

struct WidthsCase
{
    const char *name;
    QList<int> titles;
    int available;
    QList<int> widths;
};

class SegmentWidths : public ::testing::TestWithParam<WidthsCase>
{
};

// Segments fill the control exactly; every title keeps at least the minimum padding (10 here)
// around what is drawn of it, and only the longest titles shorten when the room runs out.
TEST_P(SegmentWidths, KeepThePaddingAndShortenTheLongestTitlesFirst)
{
    const WidthsCase &row = GetParam();
    const QList<int> widths = SegmentedControl::segmentWidths(row.titles, row.available, 10);
    EXPECT_EQ(widths, row.widths);
    EXPECT_EQ(std::accumulate(widths.cbegin(), widths.cend(), 0), row.available);
}

INSTANTIATE_TEST_SUITE_P(Rows, SegmentWidths,
                         ::testing::Values(
                             // The padding shared out evenly, the odd pixel to the first segments.
                             WidthsCase{"roomy", {40, 60, 100}, 263, {61, 81, 121}},
                             WidthsCase{"just_the_minimum", {40, 60, 100}, 230, {50, 70, 110}},
                             // 200 of titles in 170: the 100 gives way first, then the 60 with it.
                             WidthsCase{"the_longest_shortens", {40, 60, 100}, 200, {50, 70, 80}},
                             WidthsCase{"two_shorten_together", {40, 60, 100}, 160, {50, 55, 55}},
                             WidthsCase{"no_room_at_all", {40, 60}, 10, {5, 5}}),
                         CaseName());

} // namespace
} // namespace corbelan

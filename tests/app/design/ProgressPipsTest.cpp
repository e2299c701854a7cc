#include "DesignTesting.h"

#include "design/ProgressPips.h"

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

struct PipsCase
{
    int done;
    int total;
    int shown;
    int filled;
};

void PrintTo(const PipsCase &pipsCase, std::ostream *out)
{
    *out << pipsCase.done << " of " << pipsCase.total;
}

class ProgressPipsCount : public ::testing::TestWithParam<PipsCase>
{
};

TEST_P(ProgressPipsCount, ShowsTotalPipsWithTheFirstDoneFilled)
{
    const PipsCase &pipsCase = GetParam();
    AppearanceScope light(AppearancePreference::Light);
    ProgressPips pips(pipsCase.done, pipsCase.total);
    const int expectedWidth = pipsCase.shown == 0 ? 0 : pipsCase.shown * 22 + (pipsCase.shown - 1) * 4;
    EXPECT_EQ(pips.sizeHint(), QSize(expectedWidth, 5));
    if (pipsCase.shown == 0)
        return;
    pips.resize(pips.sizeHint());
    pips.show();
    const QImage image = rendered(pips);
    const QColor filled = over(0x14243D, 0.7, pips.palette().color(QPalette::Window).rgb());
    for (int index = 0; index < pipsCase.shown; ++index) {
        const QColor centre = image.pixelColor(index * 26 + 11, 2);
        EXPECT_TRUE(colorNear(centre, index < pipsCase.filled ? filled : QColor(0xCAD6E7))) << "pip " << index;
    }
}

INSTANTIATE_TEST_SUITE_P(DesignSystem, ProgressPipsCount,
                         ::testing::Values(PipsCase{2, 5, 5, 2}, PipsCase{5, 3, 3, 3}, PipsCase{-1, 4, 4, 0},
                                           PipsCase{3, 0, 0, 0}, PipsCase{1, -2, 0, 0}));

} // namespace
} // namespace corbelan::testing

#include "design/Spinner.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

TEST(Spinner, TurnsWhileShownAndAgainAfterReuse)
{
    Spinner spinner;
    IndeterminateProgress bar;
    for (int round = 0; round < 2; ++round) {
        spinner.show();
        bar.show();
        EXPECT_TRUE(spinner.isAnimating()) << "round " << round;
        EXPECT_TRUE(bar.isAnimating()) << "round " << round;
        spinner.hide();
        bar.hide();
        EXPECT_FALSE(spinner.isAnimating());
        EXPECT_FALSE(bar.isAnimating());
    }
}

} // namespace
} // namespace corbelan

/*
 * Checks that version strings are ordered by the numeric value of their digit runs, not character
 * by character, so 14.10 comes after 14.9.
 */
#include "system/VersionOrder.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

TEST(VersionOrderTest, ComparesRunsOfDigitsAsNumbers)
{
    // Leading zeros don't count (14.04 equals 14.4), a longer version follows its own prefix, and
    // the 23-digit pair is too big for a 64-bit integer.
    const struct
    {
        const char *left;
        const char *right;
        int order;
    } cases[] = {
        {"13.6.6", "14.4.1", -1},
        {"14.10", "14.9", 1},
        {"14.4", "14.4.1", -1},
        {"14.4.1", "14.4.1", 0},
        {"10.15.7", "11", -1},
        {"9", "10", -1},
        {"14.04", "14.4", 0},
        {"13.3.1 (a)", "13.3.1", 1},
        {"13.3.1 (a)", "13.3.1 (c)", -1},
        {"99999999999999999999999", "99999999999999999999998", 1},
        {"", "1", -1},
    };
    for (const auto &entry : cases) {
        const QString left = QString::fromUtf8(entry.left);
        const QString right = QString::fromUtf8(entry.right);
        EXPECT_EQ(compareVersionsNumerically(left, right), entry.order) << entry.left << " vs " << entry.right;
        // Swapping the sides must flip the sign.
        EXPECT_EQ(compareVersionsNumerically(right, left), -entry.order) << entry.right << " vs " << entry.left;
    }
}

} // namespace
} // namespace corbelan

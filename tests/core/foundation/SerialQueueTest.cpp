#include "foundation/SerialQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace corbelan {
namespace {

TEST(SerialQueue, RunsWorkInOrderAndSyncSeesEarlierWork)
{
    std::vector<int> seen; // touched only on the queue
    {
        SerialQueue queue(QStringLiteral("test.queue"));
        for (int i = 0; i < 1000; ++i)
            queue.async([&seen, i] { seen.push_back(i); });
        EXPECT_EQ(queue.sync([&seen] { return seen.size(); }), 1000u);
        queue.async([&seen] { seen.push_back(-1); });
    } // the destructor drains what is left
    ASSERT_EQ(seen.size(), 1001u);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(seen[static_cast<size_t>(i)], i);
    EXPECT_EQ(seen.back(), -1);
}

} // namespace
} // namespace corbelan

#include "foundation/PropertyList.h"

#include "CaseName.h"
#include "core/foundation/DeepPropertyList.h"
#include "core/foundation/PeakMemory.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

// A hostile list is refused at once; a second is the deadline on that refusal, not a speed goal.
constexpr qint64 kDeadlineMilliseconds = 1000;
constexpr qint64 kMemoryCeilingBytes = qint64{64} * 1024 * 1024;

class SharedObjectsPropertyListTest : public testing::TestWithParam<NamedPropertyList>
{
};

// A few kilobytes whose objects refer to the same objects over and over would unfold into
// gigabytes: refused before anything is unfolded, within the deadline and far below 64 MB, measured
// from the kernel's counters for this process.
TEST_P(SharedObjectsPropertyListTest, IsRefusedQuicklyAndInLittleMemory)
{
    std::optional<QVariant> parsed;
    qint64 elapsed = 0;
    const std::optional<qint64> growth = peakMemoryGrowth([&] {
        QElapsedTimer clock;
        clock.start();
        parsed = parsePropertyList(GetParam().document);
        elapsed = clock.elapsed();
    });
    EXPECT_FALSE(parsed);
    EXPECT_LT(elapsed, kDeadlineMilliseconds);
    ASSERT_TRUE(growth) << "the peak of resident memory could not be reset";
    EXPECT_LT(*growth, kMemoryCeilingBytes);
}

INSTANTIATE_TEST_SUITE_P(Documents, SharedObjectsPropertyListTest, testing::ValuesIn(unfoldingBinaries()), CaseName());

} // namespace
} // namespace corbelan

/*
 * Checks a fixed-capacity buffer that overwrites its oldest element when full. Both queue tests
 * use one buffer throughout, so each expectation depends on the appends before it. Between them
 * they cover a part-filled, a full, a wrapped and an emptied buffer, and a capacity below one ends
 * the process.
 */
#include "health/RingBuffer.h"

#include "core/TestPrinters.h"

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

TEST(RingBufferTest, KeepsTheNewestUpToItsCapacityOldestFirst)
{
    RingBuffer<QString> buffer(3);
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(buffer.last(), std::nullopt);
    buffer.append(QStringLiteral("a"));
    buffer.append(QStringLiteral("b"));
    EXPECT_EQ(buffer.elements(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(buffer.last(), QStringLiteral("b"));

    // The buffer is full after c, so d pushes out a and the count stays at 3.
    buffer.append(QStringLiteral("c"));
    buffer.append(QStringLiteral("d"));
    EXPECT_EQ(buffer.elements(), (QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
    EXPECT_EQ(buffer.last(), QStringLiteral("d"));
    EXPECT_EQ(buffer.count(), 3);

    // Wrapping all the way round puts the order back as stored.
    for (const char *element : {"e", "f", "g"})
        buffer.append(QString::fromLatin1(element));
    EXPECT_EQ(buffer.elements(), (QStringList{QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("g")}));
    EXPECT_EQ(buffer.last(), QStringLiteral("g"));

    // One element past a full wrap, the buffer is emptied; i and j must still come out in order,
    // with no old start position left over.
    buffer.append(QStringLiteral("h"));
    buffer.removeAll();
    EXPECT_EQ(buffer.count(), 0);
    EXPECT_EQ(buffer.last(), std::nullopt);
    buffer.append(QStringLiteral("i"));
    buffer.append(QStringLiteral("j"));
    EXPECT_EQ(buffer.elements(), (QStringList{QStringLiteral("i"), QStringLiteral("j")}));
    EXPECT_EQ(buffer.capacity(), 3);
}

TEST(RingBufferTest, CapacityOneHoldsOnlyTheNewest)
{
    RingBuffer<int> buffer(1);
    for (int value = 1; value <= 3; ++value) {
        buffer.append(value);
        EXPECT_EQ(buffer.elements(), QList<int>{value});
        EXPECT_EQ(buffer.last(), value);
    }
}

TEST(RingBufferDeathTest, RejectsACapacityBelowOne)
{
    // Runs in a child process, whose error output must contain "capacity".
    EXPECT_DEATH(RingBuffer<int>(0), "capacity");
}

} // namespace

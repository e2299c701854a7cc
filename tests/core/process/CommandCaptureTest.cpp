#include "process/CommandCapture.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

// Feeding the same bytes in differently sized chunks always leaves exactly the newest
// `capacity` bytes, in order.
TEST(CommandCapture, KeepsTheNewestBytesWhateverTheChunking)
{
    QByteArray stream;
    for (int i = 0; i < 97; ++i)
        stream.append(static_cast<char>('A' + i % 26));
    for (const qsizetype capacity : {1, 7, 10, 96, 97, 200}) {
        for (const qsizetype chunk : {1, 3, 10, 11, 50, 97}) {
            CommandCapture capture(capacity);
            for (qsizetype at = 0; at < stream.size(); at += chunk)
                capture.append(stream.mid(at, chunk));
            EXPECT_EQ(capture.data(), stream.right(capacity)) << "capacity " << capacity << " chunk " << chunk;
        }
    }
}

} // namespace
} // namespace corbelan

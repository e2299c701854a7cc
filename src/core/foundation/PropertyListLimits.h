#pragma once

#include <QtGlobal>

#include <algorithm>

namespace corbelan {

// What reading one property list may build, whatever its format, so that its cost follows from its
// size: a binary list may refer to one object many times, and each reference becomes a copy.
struct PropertyListLimits
{
    // The deepest node read (the root is at 0). libplist builds, converts and frees binary lists by
    // recursion, and a worker thread may have a small stack (512 KiB on macOS). Tool answers and
    // Info.plist files nest a dozen deep.
    static constexpr int kMaximumDepth = 64;

    // Nodes (dictionary keys included) and characters of strings and keys plus bytes of data, as
    // built, with every shared object counted once for each reference to it. XML text is counted
    // as it arrives, before the parser has it whole: the text of any value, numbers and dates
    // included, may not pass what is left.
    quint64 nodes = 0;
    quint64 textBytes = 0;

    // A list that shares no container builds at most one node per byte it holds, and even a
    // shared string or data object costs a reference of at least a byte each time; the floors
    // leave room for the sharing of small lists, the ceilings bound the largest input.
    [[nodiscard]] static constexpr PropertyListLimits forInput(qint64 inputBytes)
    {
        constexpr quint64 kNodeFloor = quint64{1} << 16;
        constexpr quint64 kNodeCeiling = quint64{1} << 20;
        constexpr quint64 kTextFloor = quint64{1} << 20;
        constexpr quint64 kTextCeiling = quint64{64} << 20;
        constexpr quint64 kTextPerInputByte = 16;
        const auto input = static_cast<quint64>(std::max<qint64>(inputBytes, 0));
        return {std::clamp(input, kNodeFloor, kNodeCeiling),
                std::clamp(std::min(input, kTextCeiling) * kTextPerInputByte, kTextFloor, kTextCeiling)};
    }
};

} // namespace corbelan

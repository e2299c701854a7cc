#pragma once

#include <QtGlobal>

#include <array>
#include <memory>
#include <optional>

namespace corbelan {

// The system management controller's 80-byte parameter block, exchanged whole with its driver.
// Multi-byte integers are little-endian; four-character codes are packed with the first
// character in the most significant byte.
struct SMCParam
{
    static constexpr int kSize = 80;
    static constexpr int kKeyOffset = 0;
    static constexpr int kDataSizeOffset = 28;
    static constexpr int kDataTypeOffset = 32;
    static constexpr int kResultOffset = 40;
    static constexpr int kCommandOffset = 42;
    static constexpr int kIndexOffset = 44;
    static constexpr int kBytesOffset = 48;
    static constexpr int kBytesSize = 32;

    // Commands of the `command` byte.
    static constexpr quint8 kReadBytes = 5;
    static constexpr quint8 kKeyAtIndex = 8;
    static constexpr quint8 kKeyInfo = 9;

    std::array<quint8, kSize> bytes{};

    [[nodiscard]] quint32 word(int offset) const
    {
        return quint32(bytes[offset]) | quint32(bytes[offset + 1]) << 8 | quint32(bytes[offset + 2]) << 16
               | quint32(bytes[offset + 3]) << 24;
    }
    void setWord(int offset, quint32 value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = quint8(value >> (8 * i));
    }
    [[nodiscard]] quint32 key() const { return word(kKeyOffset); }
    [[nodiscard]] quint32 dataSize() const { return word(kDataSizeOffset); }
    [[nodiscard]] quint32 dataType() const { return word(kDataTypeOffset); }
    [[nodiscard]] quint8 result() const { return bytes[kResultOffset]; }
    [[nodiscard]] quint8 command() const { return bytes[kCommandOffset]; }
    [[nodiscard]] quint32 index() const { return word(kIndexOffset); }

    bool operator==(const SMCParam &) const = default;
};

// An open connection to the controller's driver. Used from one thread at a time.
class SMCTransport
{
public:
    virtual ~SMCTransport() = default;

    // One structure call with the block as input; nullopt when the driver call itself failed.
    // A block that comes back with a non-zero result byte is the controller's refusal.
    [[nodiscard]] virtual std::optional<SMCParam> call(const SMCParam &input) = 0;
};

// Opens connections to the system management controller. Stateless.
class SMCController
{
public:
    virtual ~SMCController() = default;

    // Whether this computer has a controller at all, reachable or not.
    [[nodiscard]] virtual bool isPresent() const = 0;
    // A new read-only connection; nullptr when this computer has no controller that can be reached.
    [[nodiscard]] virtual std::unique_ptr<SMCTransport> open() const = 0;
};

} // namespace corbelan

/*
 * Imitates an SMC driver from a map of keys. open() gives a transport that passes each call() to
 * the controller's answer(), which reads the map afresh, so a key changed later shows through a
 * connection already open. A reply is a copy of the request with the wanted fields filled in, or
 * with the result byte set to mark a refusal.
 */
#include "testing/FixtureSMCController.h"

#include "health/SMCReader.h"

namespace corbelan {
namespace {

class FixtureTransport final : public SMCTransport
{
public:
    explicit FixtureTransport(const FixtureSMCController &controller)
        : m_controller(controller)
    {
    }

    std::optional<SMCParam> call(const SMCParam &input) override { return m_controller.answer(input); }

private:
    const FixtureSMCController &m_controller;
};

SMCParam refused(SMCParam output)
{
    output.bytes[SMCParam::kResultOffset] = 0x84;
    return output;
}

} // namespace

std::unique_ptr<SMCTransport> FixtureSMCController::open() const
{
    if (!present || !reachable)
        return nullptr;
    return std::make_unique<FixtureTransport>(*this);
}

std::optional<SMCParam> FixtureSMCController::answer(const SMCParam &input) const
{
    ++calls;
    QMap<QString, Key> all = keys;
    // The count is written high byte first: 3 keys give the bytes 0, 0, 0, 3. It goes into the
    // copy only, so it neither counts itself nor appears in the listing by index.
    if (!all.contains(QStringLiteral("#KEY"))) {
        const auto count = quint32(keys.size());
        QByteArray bytes;
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.append(char(quint8(count >> shift)));
        all.insert(QStringLiteral("#KEY"), Key{QStringLiteral("ui32"), bytes, 0});
    }
    SMCParam output = input;
    if (input.command() == SMCParam::kKeyAtIndex) {
        // Valid indexes run from 0 to size - 1; std::next() beyond the end would be undefined.
        if (input.index() >= quint32(keys.size()))
            return refused(output);
        output.setWord(SMCParam::kKeyOffset, SMCReader::code(std::next(keys.cbegin(), input.index()).key()));
        return output;
    }
    const auto key = all.constFind(SMCReader::string(input.key()));
    if (key == all.cend())
        return refused(output);
    if (input.command() == SMCParam::kKeyInfo) {
        output.setWord(SMCParam::kDataSizeOffset, key->reportedSize ? key->reportedSize : quint32(key->bytes.size()));
        output.setWord(SMCParam::kDataTypeOffset, SMCReader::code(key->type));
        return output;
    }
    if (input.command() != SMCParam::kReadBytes)
        return refused(output);
    // Stops at the reply's fixed room, so a longer value is cut.
    for (qsizetype i = 0; i < key->bytes.size() && i < SMCParam::kBytesSize; ++i)
        output.bytes[SMCParam::kBytesOffset + i] = quint8(key->bytes.at(i));
    return output;
}

} // namespace corbelan

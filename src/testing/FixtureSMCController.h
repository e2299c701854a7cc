#pragma once

#include "platform/SMCTransport.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <memory>

namespace corbelan {

// A controller whose keys are set on it: each with its type, value bytes and, to imitate a faulty
// driver, the size its key information reports. Listing follows the map's order; "#KEY" answers
// the number of keys unless a test sets it. Counts every driver call. The connections it opens
// refer back to it, so it must outlive them.
class FixtureSMCController final : public SMCController
{
public:
    struct Key
    {
        QString type;
        QByteArray bytes;
        // The size the key information reports; the byte count when 0.
        quint32 reportedSize = 0;
    };

    [[nodiscard]] bool isPresent() const override { return present; }
    [[nodiscard]] std::unique_ptr<SMCTransport> open() const override;

    [[nodiscard]] std::optional<SMCParam> answer(const SMCParam &input) const;

    // No controller at all; one that is present may still not be reachable.
    bool present = true;
    bool reachable = true;
    QMap<QString, Key> keys;
    mutable int calls = 0;
};

} // namespace corbelan

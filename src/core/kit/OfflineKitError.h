#pragma once

#include "foundation/Error.h"
#include "process/ToolRunning.h"

namespace corbelan {

// A recovery kit that cannot be sized or written from its inputs; the message is the sentence
// for the person and is carried unchanged as the operation's ToolFailure.
class OfflineKitError final : public Error
{
public:
    using Error::Error;

    [[nodiscard]] ToolFailure toolFailure() const { return ToolFailure{message()}; }
};

} // namespace corbelan

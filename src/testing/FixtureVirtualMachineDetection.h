/*
 * Returns the boolean given at construction; the field is public and not const, so the answer can
 * be changed later.
 */
#pragma once

#include "platform/VirtualMachineDetection.h"

namespace corbelan {

// Gives a fixed answer.
class FixtureVirtualMachineDetection final : public VirtualMachineDetection
{
public:
    explicit FixtureVirtualMachineDetection(bool answer_)
        : answer(answer_)
    {
    }

    [[nodiscard]] bool isVirtualMachine() const override { return answer; }

    bool answer;
};

} // namespace corbelan

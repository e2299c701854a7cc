#pragma once

#include <memory>

namespace corbelan {

// Whether this computer runs under a hypervisor.
class VirtualMachineDetection
{
public:
    virtual ~VirtualMachineDetection() = default;

    // True only when the system positively says so; a question it cannot answer gives false.
    [[nodiscard]] virtual bool isVirtualMachine() const = 0;
};

} // namespace corbelan

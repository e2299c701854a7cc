#pragma once

#include <functional>

namespace corbelan {

// Where the installer-USB sheet sends the user for the patcher and the recovery kit: the screen
// that shows the sheet decides. All three are required, so a screen cannot leave one out.
class InstallerUSBSheetRoutes final
{
public:
    InstallerUSBSheetRoutes(std::function<void()> openPatcher, std::function<void()> getPatcher,
                            std::function<void()> openRecovery)
        : m_openPatcher(std::move(openPatcher))
        , m_getPatcher(std::move(getPatcher))
        , m_openRecovery(std::move(openRecovery))
    {
    }

    void openPatcher() const { m_openPatcher(); }
    void getPatcher() const { m_getPatcher(); }
    void openRecovery() const { m_openRecovery(); }

private:
    std::function<void()> m_openPatcher;
    std::function<void()> m_getPatcher;
    std::function<void()> m_openRecovery;
};

} // namespace corbelan

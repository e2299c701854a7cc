#pragma once

#include "design/DesktopAppearance.h"

namespace corbelan {

// A desktop whose answers are set by hand; changing one emits changed().
class FixedDesktopAppearance final : public DesktopAppearance
{
    Q_OBJECT

public:
    explicit FixedDesktopAppearance(std::optional<bool> prefersDark = std::nullopt, bool reducesMotion = false,
                                    QObject *parent = nullptr);

    [[nodiscard]] std::optional<bool> prefersDark() const override { return m_prefersDark; }
    [[nodiscard]] bool reducesMotion() const override { return m_reducesMotion; }

    void setPrefersDark(std::optional<bool> prefersDark);
    void setReducesMotion(bool reducesMotion);

private:
    std::optional<bool> m_prefersDark;
    bool m_reducesMotion = false;
};

} // namespace corbelan

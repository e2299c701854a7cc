#include "design/FixedDesktopAppearance.h"

namespace corbelan {

FixedDesktopAppearance::FixedDesktopAppearance(std::optional<bool> prefersDark, bool reducesMotion, QObject *parent)
    : DesktopAppearance(parent)
    , m_prefersDark(prefersDark)
    , m_reducesMotion(reducesMotion)
{
}

void FixedDesktopAppearance::setPrefersDark(std::optional<bool> prefersDark)
{
    if (m_prefersDark == prefersDark)
        return;
    m_prefersDark = prefersDark;
    emit changed();
}

void FixedDesktopAppearance::setReducesMotion(bool reducesMotion)
{
    if (m_reducesMotion == reducesMotion)
        return;
    m_reducesMotion = reducesMotion;
    emit changed();
}

} // namespace corbelan

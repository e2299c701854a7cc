/*
 * Stubs the display query with one public optional, which starts as nullopt and is returned
 * unchanged.
 */
#pragma once

#include "platform/Displays.h"

namespace corbelan {

// Answers with `displayList`.
class FixtureDisplays final : public Displays
{
public:
    [[nodiscard]] std::optional<QList<OnlineDisplay>> onlineDisplays() const override;

    std::optional<QList<OnlineDisplay>> displayList;
};

} // namespace corbelan

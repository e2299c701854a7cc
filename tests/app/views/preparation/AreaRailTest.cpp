#include "views/preparation/AreaRail.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using AreaState = PreparationState::AreaState;

TEST(AreaRail, SpeaksTitleStateAndSelection)
{
    EXPECT_EQ(AreaRail::railAccessibleName(PreparationArea::Installation, AreaState::FilesFound, true),
              QStringLiteral("Installation, Files found, selected"));
    EXPECT_EQ(AreaRail::railAccessibleName(PreparationArea::Apps, AreaState::ReviewNeeded, false),
              QStringLiteral("Apps & Devices, Review needed"));
    EXPECT_EQ(AreaRail::railName(PreparationArea::Apps), QStringLiteral("Apps"));
    int pressed = 0;
    const AreaRailItem item(PreparationArea::Installation, AreaState::FilesFound, true, [&pressed] { ++pressed; });
    EXPECT_EQ(item.objectName(), QStringLiteral("prep-area-installation"));
    EXPECT_EQ(item.accessibleName(), QStringLiteral("Installation, Files found, selected"));
    const_cast<AreaRailItem &>(item).activate();
    EXPECT_EQ(pressed, 1);
    EXPECT_GE(item.sizeHint().height(), 36);
}

} // namespace
} // namespace corbelan

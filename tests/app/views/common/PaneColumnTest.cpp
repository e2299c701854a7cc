/*
 * Pins the column's width, position and padding in a pane, once with more room than the column's
 * limit and once with less.
 */
#include "views/common/PaneLayout.h"

#include <QLayout>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

TEST(PaneColumn, CentresAColumnOfAtMostTheContentWidth)
{
    PaneColumn pane(new QWidget, PaneColumn::Top::Standard);
    pane.resize(1200, 400);
    pane.show();
    EXPECT_EQ(pane.column()->width(), 760);
    // The spare width is split evenly: (1200 − 760) / 2 = 220.
    EXPECT_EQ(pane.column()->x(), 220);

    pane.resize(600, 400);
    EXPECT_EQ(pane.column()->width(), 600) << "shrinks with a narrower window";
    EXPECT_EQ(pane.column()->x(), 0);
}

TEST(PaneColumn, CompactPanesDifferOnlyInTheTopPadding)
{
    PaneColumn regular(new QWidget, PaneColumn::Top::Standard);
    PaneColumn compact(new QWidget, PaneColumn::Top::Compact);
    // QMargins takes left, top, right, bottom, so the second number is the one that differs.
    EXPECT_EQ(regular.column()->layout()->contentsMargins(), QMargins(32, 24, 32, 32));
    EXPECT_EQ(compact.column()->layout()->contentsMargins(), QMargins(32, 12, 32, 32));
}

} // namespace
} // namespace corbelan

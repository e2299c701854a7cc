/*
 * Swaps columns of link buttons into a scroll area and checks the scroll range, the scroll
 * position and what becomes of the outgoing column. The flag passed to replaceContent decides
 * whether the position survives the swap or returns to the top.
 */
#include "views/common/PaneScrollArea.h"

#include "design/LinkButton.h"

#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

// A column of long links: each is one line at the page's width, many lines at its narrowest.
QWidget *linkColumn(int count)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    for (int index = 0; index < count; ++index) {
        layout->addWidget(new LinkButton(
            QStringLiteral("A source document with a rather long title number %1").arg(index),
            LinkButton::Kind::External, std::nullopt, [] {}, column));
    }
    layout->addStretch(1);
    return column;
}

TEST(PaneScrollArea, ScrollsAsFarAsTheContentReachesAtItsWidth)
{
    PaneScrollArea area;
    area.resize(800, 200);
    area.show();
    QWidget *content = linkColumn(20);
    area.replaceContent(content, false);

    // Measured at the viewport's width, not the area's 800, because a vertical scroll bar or frame
    // can take some of it and narrower links may wrap onto more lines.
    const int needed = content->heightForWidth(area.viewport()->width());
    ASSERT_GT(needed, area.viewport()->height());
    EXPECT_EQ(content->height(), needed);
    EXPECT_EQ(area.verticalScrollBar()->maximum(), needed - area.viewport()->height());
}

TEST(PaneScrollArea, KeepsThePositionOnlyWhenAsked)
{
    PaneScrollArea area;
    area.resize(800, 200);
    area.show();
    area.replaceContent(linkColumn(20), false);
    // A scroll bar clamps its value to its range, so the column must overflow by at least 120
    // pixels. The replacement has the same 20 links, which keeps 120 reachable after the swap.
    area.verticalScrollBar()->setValue(120);

    area.replaceContent(linkColumn(20), true);
    EXPECT_EQ(area.verticalScrollBar()->value(), 120);
    area.replaceContent(linkColumn(20), false);
    EXPECT_EQ(area.verticalScrollBar()->value(), 0);
}

TEST(PaneScrollArea, ReplacedContentLeavesTheAreaAtOnce)
{
    PaneScrollArea area;
    area.replaceContent(linkColumn(1), false);
    // Fetched before the swap and read after it without turning the event loop, so the old column
    // must still exist then: replaceContent may delete it later, but not on the spot.
    QWidget *first = area.widget();
    area.replaceContent(linkColumn(1), false);
    EXPECT_NE(first->parent(), area.viewport());
    EXPECT_FALSE(first->isVisible());
}

} // namespace
} // namespace corbelan

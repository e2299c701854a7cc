#include "design/ScrollAnchors.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

// A short scroll area over a tall page with a target near its bottom.
class ScrollAnchorsTest : public ::testing::Test
{
protected:
    ScrollAnchorsTest()
    {
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        auto *spacer = new QWidget(page);
        spacer->setFixedHeight(1000);
        layout->addWidget(spacer);
        m_target = new QWidget(page);
        m_target->setFixedHeight(40);
        layout->addWidget(m_target);
        m_area.setWidget(page);
        m_area.setWidgetResizable(true);
        m_area.resize(300, 200);
        m_area.show();
    }

    [[nodiscard]] int position() const { return m_area.verticalScrollBar()->value(); }
    void scrollTo(int value) { m_area.verticalScrollBar()->setValue(value); }
    static void finishPass() { QCoreApplication::processEvents(); }

    QScrollArea m_area;
    QWidget *m_target = nullptr;
};

TEST_F(ScrollAnchorsTest, JumpScrollsOncePerRaisedRequest)
{
    ScrollJumpAnchor anchor(m_target);
    anchor.setRequest(0);
    finishPass();
    EXPECT_EQ(position(), 0) << "a request of 0 never scrolls";

    anchor.setRequest(1);
    EXPECT_EQ(position(), 0) << "the scroll waits for the current pass to finish";
    finishPass();
    const int shown = position();
    EXPECT_GT(shown, 0);
    EXPECT_LE(m_target->mapTo(m_area.viewport(), QPoint(0, m_target->height())).y(), m_area.viewport()->height());

    scrollTo(0);
    anchor.setRequest(1);
    finishPass();
    EXPECT_EQ(position(), 0) << "the same request again does nothing";

    anchor.setRequest(2);
    finishPass();
    EXPECT_EQ(position(), shown);
}

// A page drawn afresh hands its new anchor the request the old one had: the page stays where the
// person scrolled since; a new request still scrolls.
TEST_F(ScrollAnchorsTest, AnAnchorDrawnAgainWithAServedRequestLeavesThePageAlone)
{
    {
        ScrollJumpAnchor first(m_target);
        first.setRequest(1);
        finishPass();
        ASSERT_GT(position(), 0);
    }
    scrollTo(0);
    ScrollJumpAnchor redrawn(m_target);
    redrawn.setRequest(1);
    finishPass();
    EXPECT_EQ(position(), 0);
    EXPECT_EQ(redrawn.request(), 1) << "the row still carries the jump's highlight";

    redrawn.setRequest(2);
    finishPass();
    EXPECT_GT(position(), 0);
}

TEST_F(ScrollAnchorsTest, JumpWithoutAShownWindowDoesNothing)
{
    ScrollJumpAnchor anchor(m_target);
    anchor.setRequest(1);
    m_area.hide();
    finishPass();
    EXPECT_EQ(position(), 0);
}

TEST_F(ScrollAnchorsTest, ResetReturnsToTheTopWhenTheContextChanges)
{
    ScrollResetAnchor anchor(m_target, QStringLiteral("overview"));
    scrollTo(500);
    anchor.setContext(QStringLiteral("overview"));
    finishPass();
    EXPECT_EQ(position(), 500) << "the first context never scrolls";

    anchor.setContext(QStringLiteral("evidence"));
    finishPass();
    EXPECT_EQ(position(), 0);

    scrollTo(300);
    anchor.setContext(QStringLiteral("overview"));
    finishPass();
    EXPECT_EQ(position(), 0) << "changing back scrolls again";
}

} // namespace
} // namespace corbelan

#include "DesignTesting.h"

#include "design/NativeActionCard.h"
#include "design/ThemedLabel.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

class NativeActionCardTest : public ::testing::Test
{
protected:
    NativeActionCardTest()
        : m_card("Prepare this Mac", "Backup, storage and recovery checks", "checklist", "overview-card-prepare",
                 [this] { ++m_clicks; })
    {
        m_card.show();
    }

    AppearanceScope m_light{AppearancePreference::Light};
    int m_clicks = 0;
    NativeActionCard m_card;
};

TEST_F(NativeActionCardTest, ClicksOnItsTextPressTheCard)
{
    EXPECT_EQ(m_card.size(), QSize(220, 120));
    auto *title = m_card.findChild<ThemedLabel *>();
    ASSERT_NE(title, nullptr);
    const QPoint onTitle = title->geometry().center();
    ASSERT_EQ(m_card.childAt(onTitle), nullptr) << "the text lets clicks through to the card";
    QTest::mouseClick(&m_card, Qt::LeftButton, {}, onTitle);
    EXPECT_EQ(m_clicks, 1);
}

TEST_F(NativeActionCardTest, IsOneButtonForAssistiveTechnology)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&m_card);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Prepare this Mac"));
    EXPECT_EQ(accessible->text(QAccessible::Description), QStringLiteral("Backup, storage and recovery checks"));
    EXPECT_EQ(accessible->childCount(), 0);
    EXPECT_EQ(m_card.objectName(), QStringLiteral("overview-card-prepare"));
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(m_clicks, 1);
}

TEST_F(NativeActionCardTest, PressingDimsTheFill)
{
    EXPECT_TRUE(colorNear(m_card.fillColor(), QColor(0xDDE7F7)));
    EXPECT_EQ(m_card.fillColor().alphaF(), 1.0f);
    QTest::mousePress(&m_card, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_NEAR(m_card.fillColor().alphaF(), 0.72, 0.005);
    QTest::mouseRelease(&m_card, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(m_clicks, 1);

    AppearanceScope dark(AppearancePreference::Dark);
    EXPECT_TRUE(colorNear(m_card.fillColor(), QColor(0x1A3152)));
}

} // namespace
} // namespace corbelan::testing

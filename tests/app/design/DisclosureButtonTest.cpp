#include "design/DisclosureButton.h"
#include "design/Appearance.h"
#include "design/FixedDesktopAppearance.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

// Puts a desktop with the given motion setting behind the shared appearance for one test.
class MotionScope final
{
public:
    explicit MotionScope(bool reduced)
    {
        auto desktop = std::make_unique<FixedDesktopAppearance>(std::nullopt, reduced);
        m_desktop = desktop.get();
        Appearance::shared().setDesktop(std::move(desktop));
    }
    ~MotionScope() { Appearance::shared().setDesktop(std::make_unique<FixedDesktopAppearance>()); }
    MotionScope(const MotionScope &) = delete;
    MotionScope &operator=(const MotionScope &) = delete;

    void setReduced(bool reduced) { m_desktop->setReducesMotion(reduced); }

private:
    FixedDesktopAppearance *m_desktop = nullptr;
};

QString accessible(DisclosureButton &button, QAccessible::Text text)
{
    return QAccessible::queryAccessibleInterface(&button)->text(text);
}

TEST(DisclosureButton, ReportsItsStateToAssistiveTechnology)
{
    DisclosureButton button("Technical details", false, "overview-technical-details");
    EXPECT_EQ(button.objectName(), QStringLiteral("overview-technical-details"));
    EXPECT_EQ(accessible(button, QAccessible::Name), QStringLiteral("Technical details"));
    EXPECT_EQ(accessible(button, QAccessible::Value), QStringLiteral("Collapsed"));
    EXPECT_EQ(accessible(button, QAccessible::Description), QStringLiteral("Shows these details"));

    // The caller owns the flag: changing it from elsewhere updates what is reported.
    button.setExpanded(true);
    EXPECT_EQ(accessible(button, QAccessible::Value), QStringLiteral("Expanded"));
    EXPECT_EQ(accessible(button, QAccessible::Description), QStringLiteral("Hides these details"));
}

TEST(DisclosureButton, ClickReportsTheNewValue)
{
    MotionScope motion(true);
    DisclosureButton button("Why this verdict", false, "verdict-why");
    QSignalSpy toggles(&button, &DisclosureButton::toggled);
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(toggles.size(), 1);
    EXPECT_TRUE(toggles.at(0).at(0).toBool());
    EXPECT_TRUE(button.isExpanded());

    button.setExpanded(false);
    EXPECT_EQ(toggles.size(), 1) << "a change from the caller is not reported back";
}

TEST(DisclosureButton, TurnsAtOnceUnderReducedMotionAndAnimatesOtherwise)
{
    MotionScope motion(true);
    DisclosureButton button("Details", false, "details");
    button.activate();
    EXPECT_DOUBLE_EQ(button.chevronRotation(), 90);

    // The setting is read on every change.
    motion.setReduced(false);
    button.activate();
    EXPECT_GT(button.chevronRotation(), 0) << "the turn back has only started";
    motion.setReduced(true);
    button.activate();
    EXPECT_DOUBLE_EQ(button.chevronRotation(), 90);
}

} // namespace
} // namespace corbelan

#include "DesignTesting.h"

#include "design/NativeButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

using Role = NativeButton::Role;

struct KeyCase
{
    const char *description;
    Role role;
    bool answersReturn;
    bool answersEscape;
};

void PrintTo(const KeyCase &keyCase, std::ostream *out)
{
    *out << keyCase.description;
}

// A window with one button of the role under test beside a plain secondary button, active so that
// the window's keys reach their buttons.
class ButtonWindow
{
public:
    explicit ButtonWindow(Role role)
    {
        auto *layout = new QHBoxLayout(&m_window);
        m_container = new QWidget(&m_window);
        auto *inner = new QHBoxLayout(m_container);
        m_button = new NativeButton(
            "Go", role, "button-under-test", [this] { ++m_fired; }, m_container);
        inner->addWidget(m_button);
        layout->addWidget(m_container);
        layout->addWidget(new NativeButton(
            "Other", Role::Secondary, "other", [this] { ++m_otherFired; }, &m_window));
        m_window.show();
        QApplication::setActiveWindow(&m_window);
    }

    [[nodiscard]] QWidget &window() { return m_window; }
    [[nodiscard]] QWidget &container() { return *m_container; }
    [[nodiscard]] NativeButton &button() { return *m_button; }
    [[nodiscard]] int fired() const { return m_fired; }
    [[nodiscard]] int otherFired() const { return m_otherFired; }

private:
    QWidget m_window;
    QWidget *m_container = nullptr;
    NativeButton *m_button = nullptr;
    int m_fired = 0;
    int m_otherFired = 0;
};

class NativeButtonKeys : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(NativeButtonKeys, AnswerOnlyTheirRolesKey)
{
    const KeyCase &keyCase = GetParam();
    ButtonWindow window(keyCase.role);
    ASSERT_EQ(QApplication::activeWindow(), &window.window());

    QTest::keyClick(&window.window(), Qt::Key_Return);
    EXPECT_EQ(window.fired(), keyCase.answersReturn ? 1 : 0) << "Return";
    QTest::keyClick(&window.window(), Qt::Key_Escape);
    EXPECT_EQ(window.fired(), (keyCase.answersReturn ? 1 : 0) + (keyCase.answersEscape ? 1 : 0)) << "Escape";
    EXPECT_EQ(window.otherFired(), 0);
}

INSTANTIATE_TEST_SUITE_P(DesignSystem, NativeButtonKeys,
                         ::testing::Values(KeyCase{"primary answers Return", Role::Primary, true, false},
                                           KeyCase{"secondary answers no key", Role::Secondary, false, false},
                                           KeyCase{"cancel answers Escape", Role::Cancel, false, true},
                                           KeyCase{"destructive has no default key", Role::Destructive, false, false},
                                           KeyCase{"destructive primary answers Return", Role::DestructivePrimary, true,
                                                   false}));

TEST(NativeButton, EnabledButtonInsideADisabledParentDoesNotFire)
{
    for (const Role role : {Role::Primary, Role::Cancel}) {
        ButtonWindow window(role);
        window.container().setEnabled(false);
        ASSERT_TRUE(window.button().isEnabledTo(&window.container()));
        EXPECT_FALSE(window.button().isEnabled());

        QTest::keyClick(&window.window(), role == Role::Primary ? Qt::Key_Return : Qt::Key_Escape);
        QTest::mouseClick(&window.button(), Qt::LeftButton);
        window.button().activate();
        EXPECT_EQ(window.fired(), 0);

        window.container().setEnabled(true);
        QTest::mouseClick(&window.button(), Qt::LeftButton);
        EXPECT_EQ(window.fired(), 1) << "fires again once its parent is enabled";
    }
}

TEST(NativeButton, ClickAndSpaceFireTheLatestAction)
{
    ButtonWindow window(Role::Secondary);
    QTest::mouseClick(&window.button(), Qt::LeftButton);
    EXPECT_EQ(window.fired(), 1);

    int replaced = 0;
    window.button().setAction([&replaced] { ++replaced; });
    window.button().setFocus(Qt::TabFocusReason);
    QTest::keyClick(&window.button(), Qt::Key_Space);
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(window.fired(), 1);
}

TEST(NativeButton, ShortTitlesKeepTheMinimumWidth)
{
    NativeButton ok("OK", Role::Secondary, std::nullopt, [] {});
    EXPECT_EQ(ok.sizeHint(), QSize(64, 32));
    NativeButton longer("Download macOS Sequoia", Role::Primary, std::nullopt, [] {});
    EXPECT_GT(longer.sizeHint().width(), 64);
    EXPECT_EQ(longer.sizeHint().height(), 32);
}

TEST(NativeButton, IdentifierAndTitleAreWhatAssistiveTechnologyReads)
{
    NativeButton button("Open Guide", Role::Secondary, "overview-open-guide", [] {});
    EXPECT_EQ(button.objectName(), QStringLiteral("overview-open-guide"));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&button);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Open Guide"));
    EXPECT_TRUE(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

    button.setIdentifier(std::nullopt);
    EXPECT_TRUE(button.objectName().isEmpty());
}

// Hover, press and enabled state as the fill shows them, in light appearance.
class ButtonStates : public ::testing::Test
{
protected:
    ButtonStates()
        : m_button(
            "Open", Role::Secondary, std::nullopt, [] {}, &m_window)
    {
        m_window.resize(200, 80);
        m_window.show();
    }

    void hover()
    {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&m_button, &enter);
    }

    AppearanceScope m_light{AppearancePreference::Light};
    QWidget m_window;
    NativeButton m_button;
};

TEST_F(ButtonStates, HoverLightensOnlyInTheActiveWindow)
{
    const QColor base(0xE0E9F6);
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    hover();
    ASSERT_TRUE(m_button.isHovered());
    EXPECT_TRUE(colorNear(m_button.stateColor(), base));

    QApplication::setActiveWindow(&m_window);
    // 6 % of the way to white.
    EXPECT_TRUE(colorNear(m_button.stateColor(), QColor(0xE2EAF6)));
}

TEST_F(ButtonStates, PressedWinsOverHover)
{
    QApplication::setActiveWindow(&m_window);
    hover();
    QTest::mousePress(&m_button, Qt::LeftButton);
    ASSERT_TRUE(m_button.isPressed());
    // 16 % of the way to black.
    EXPECT_TRUE(colorNear(m_button.stateColor(), QColor(0xBCC4CF)));
    QTest::mouseRelease(&m_button, Qt::LeftButton);
}

TEST_F(ButtonStates, DisabledNeverShowsHover)
{
    QApplication::setActiveWindow(&m_window);
    hover();
    m_button.setEnabled(false);
    EXPECT_TRUE(colorNear(m_button.stateColor(), QColor(0xE0E9F6)));
}

} // namespace
} // namespace corbelan::testing

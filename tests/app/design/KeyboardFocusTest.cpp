#include "DesignTesting.h"

#include "design/LinkButton.h"
#include "design/NativeButton.h"
#include "design/ShortText.h"
#include "design/ThemePalette.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace corbelan::testing {
namespace {

// A window whose primary button answers Return, beside a link and a secondary button.
class KeyWindow
{
public:
    KeyWindow()
    {
        auto *layout = new QHBoxLayout(&m_window);
        m_link = new LinkButton(
            "Details", LinkButton::Kind::Command, "link", [this] { ++linkFired; }, &m_window);
        m_secondary = new NativeButton(
            "Other", NativeButton::Role::Secondary, "other", [this] { ++secondaryFired; }, &m_window);
        m_primary = new NativeButton(
            "Go", NativeButton::Role::Primary, "go", [this] { ++primaryFired; }, &m_window);
        layout->addWidget(m_link);
        layout->addWidget(m_secondary);
        layout->addWidget(m_primary);
        m_window.show();
        QApplication::setActiveWindow(&m_window);
    }

    QWidget m_window;
    LinkButton *m_link = nullptr;
    NativeButton *m_secondary = nullptr;
    NativeButton *m_primary = nullptr;
    int linkFired = 0;
    int secondaryFired = 0;
    int primaryFired = 0;
};

TEST(KeyboardActivation, ReturnAndSpaceActOnTheFocusedControlNotTheDefaultButton)
{
    KeyWindow window;
    ASSERT_EQ(QApplication::activeWindow(), &window.m_window);
    window.m_link->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(window.m_link->hasFocus());

    QTest::keyClick(window.m_link, Qt::Key_Return);
    QTest::keyClick(window.m_link, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(window.m_link, Qt::Key_Space);
    EXPECT_EQ(window.linkFired, 3);
    EXPECT_EQ(window.primaryFired, 0);

    window.m_secondary->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window.m_secondary, Qt::Key_Return);
    EXPECT_EQ(window.secondaryFired, 1);
    EXPECT_EQ(window.primaryFired, 0);

    // With no control focused, Return is the window's: the primary button answers.
    window.m_secondary->clearFocus();
    QTest::keyClick(&window.m_window, Qt::Key_Return);
    EXPECT_EQ(window.primaryFired, 1);
}

TEST(KeyboardFocus, FocusedControlsDrawTheirRing)
{
    AppearanceScope light(AppearancePreference::Light);
    KeyWindow window;
    for (QWidget *control : std::initializer_list<QWidget *>{window.m_link, window.m_secondary, window.m_primary}) {
        SCOPED_TRACE(control->objectName().toStdString());
        control->clearFocus();
        const QImage unfocused = rendered(*control);
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus());
        EXPECT_NE(rendered(*control), unfocused);
    }
}

// Pixels whose colour moved by at least a quarter of the range in some channel.
int strongChanges(const QImage &before, const QImage &after)
{
    int changed = 0;
    for (int y = 0; y < std::min(before.height(), after.height()); ++y) {
        for (int x = 0; x < std::min(before.width(), after.width()); ++x) {
            const QRgb a = before.pixel(x, y);
            const QRgb b = after.pixel(x, y);
            const int moved =
                std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            if (moved >= 64)
                ++changed;
        }
    }
    return changed;
}

// The ring is plain to see, not a shade change along one edge: on the canvas of either
// appearance, the focus changes at least a line one and a half pixels wide all round each
// control, the accent-filled primary button included.
TEST(KeyboardFocus, TheRingStandsOutInBothAppearances)
{
    for (const AppearancePreference appearance : {AppearancePreference::Light, AppearancePreference::Dark}) {
        AppearanceScope scope(appearance);
        SCOPED_TRACE(appearance == AppearancePreference::Dark ? "dark" : "light");
        KeyWindow window;
        followThemePalette(&window.m_window, Theme::Color::canvas);
        for (QWidget *control : std::initializer_list<QWidget *>{window.m_link, window.m_secondary, window.m_primary}) {
            SCOPED_TRACE(control->objectName().toStdString());
            control->clearFocus();
            const QImage unfocused = rendered(*control);
            control->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(control->hasFocus());
            const int perimeter = 2 * (control->width() + control->height());
            EXPECT_GE(strongChanges(unfocused, rendered(*control)), perimeter * 3 / 2);
        }
    }
}

TEST(ShortText, CutsWithAnEllipsisNeverInsideACharacter)
{
    EXPECT_EQ(shortText(QStringLiteral("iMac14,2"), 60), QStringLiteral("iMac14,2"));
    EXPECT_EQ(shortText(QStringLiteral("abcdef"), 4), QStringLiteral("abc…"));
    EXPECT_EQ(shortText(QStringLiteral("abcd"), 4), QStringLiteral("abcd"));
    // "ab" then U+1F600 (two UTF-16 units): a cut after "ab" and half the emoji drops the half.
    const QString emoji = QStringLiteral("ab") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("cd");
    EXPECT_EQ(shortText(emoji, 4), QStringLiteral("ab…"));
    EXPECT_EQ(shortText(emoji, 5), QStringLiteral("ab") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("…"));
    EXPECT_TRUE(shortText(QStringLiteral("abc"), 0).isEmpty());
}

} // namespace
} // namespace corbelan::testing

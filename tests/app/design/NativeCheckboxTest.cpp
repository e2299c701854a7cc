#include "design/NativeCheckbox.h"

#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

class NativeCheckboxTest : public ::testing::Test
{
protected:
    NativeCheckboxTest()
    {
        auto *layout = new QVBoxLayout(&m_window);
        m_other = new QWidget(&m_window);
        m_other->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(m_other);
        m_checkbox = new NativeCheckbox("I have a current backup", false, "preparation-backup-done", &m_window);
        layout->addWidget(m_checkbox);
        m_window.show();
        QApplication::setActiveWindow(&m_window);
        m_other->setFocus();
    }

    QWidget m_window;
    QWidget *m_other = nullptr;
    NativeCheckbox *m_checkbox = nullptr;
};

TEST_F(NativeCheckboxTest, ClickFlipsTheValueAndTakesFocus)
{
    QSignalSpy toggles(m_checkbox, &NativeCheckbox::toggled);
    ASSERT_FALSE(m_checkbox->hasFocus());
    QTest::mouseClick(m_checkbox, Qt::LeftButton);
    EXPECT_TRUE(m_checkbox->isChecked());
    ASSERT_EQ(toggles.size(), 1);
    EXPECT_TRUE(toggles.at(0).at(0).toBool());
    EXPECT_TRUE(m_checkbox->hasFocus());

    QTest::keyClick(m_checkbox, Qt::Key_Space);
    EXPECT_FALSE(m_checkbox->isChecked());
    EXPECT_EQ(toggles.size(), 2);
}

TEST_F(NativeCheckboxTest, ValueSetElsewhereShowsWithoutBeingReported)
{
    QSignalSpy toggles(m_checkbox, &NativeCheckbox::toggled);
    m_checkbox->setChecked(true);
    EXPECT_TRUE(m_checkbox->isChecked());
    EXPECT_TRUE(toggles.isEmpty());
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(m_checkbox);
    EXPECT_EQ(accessible->role(), QAccessible::CheckBox);
    EXPECT_TRUE(accessible->state().checked);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("I have a current backup"));
    EXPECT_EQ(m_checkbox->objectName(), QStringLiteral("preparation-backup-done"));
}

TEST_F(NativeCheckboxTest, DisabledCheckboxIgnoresClicks)
{
    m_checkbox->setEnabled(false);
    QTest::mouseClick(m_checkbox, Qt::LeftButton);
    EXPECT_FALSE(m_checkbox->isChecked());
}

} // namespace
} // namespace corbelan

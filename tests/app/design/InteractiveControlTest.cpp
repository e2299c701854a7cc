#include "design/InteractiveControl.h"

#include <QAccessible>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

// A control that counts how often it was told its state changed.
class CountingControl final : public InteractiveControl
{
public:
    explicit CountingControl(SelectionRole role) { setSelectionRole(role); }

    int notified = 0;

protected:
    void onStateChanged() override { ++notified; }
};

struct SelectionCase
{
    const char *name;
    InteractiveControl::SelectionRole role;
    bool selectable;
    bool checkable;
    const char *selectedValue;
};

class ControlSelection : public ::testing::TestWithParam<SelectionCase>
{
};

TEST_P(ControlSelection, AssistiveTechnologyHearsTheChosenControl)
{
    const SelectionCase &selectionCase = GetParam();
    CountingControl control(selectionCase.role);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&control);
    ASSERT_NE(accessible, nullptr);

    for (const bool selected : {true, false}) {
        control.setSelected(selected);
        const QAccessible::State state = accessible->state();
        EXPECT_EQ(bool(state.selectable), selectionCase.selectable);
        EXPECT_EQ(bool(state.selected), selectionCase.selectable && selected);
        EXPECT_EQ(bool(state.checkable), selectionCase.checkable);
        EXPECT_EQ(bool(state.checked), selectionCase.checkable && selected);
        EXPECT_EQ(accessible->text(QAccessible::Value),
                  selected ? QString::fromUtf8(selectionCase.selectedValue) : QString());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Roles, ControlSelection,
    ::testing::Values(SelectionCase{"None", InteractiveControl::SelectionRole::None, false, false, ""},
                      SelectionCase{"Selectable", InteractiveControl::SelectionRole::Selectable, true, false, ""},
                      SelectionCase{"Option", InteractiveControl::SelectionRole::Option, true, false, "Selected"},
                      SelectionCase{"Checkable", InteractiveControl::SelectionRole::Checkable, false, true, ""}),
    [](const ::testing::TestParamInfo<SelectionCase> &param) { return std::string(param.param.name); });

TEST(ControlSelection, OnlyAChangeRepaints)
{
    CountingControl control(InteractiveControl::SelectionRole::Selectable);
    control.setSelected(false);
    EXPECT_EQ(control.notified, 0) << "a control starts unselected";
    control.setSelected(true);
    control.setSelected(true);
    EXPECT_EQ(control.notified, 1);
    EXPECT_TRUE(control.isSelected());
    control.setSelected(false);
    EXPECT_EQ(control.notified, 2);
}

} // namespace
} // namespace corbelan

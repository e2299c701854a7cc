#include "views/overview/TargetPicker.h"

#include "OverviewTesting.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

QStringList items(const QComboBox &picker)
{
    QStringList texts;
    for (int index = 0; index < picker.count(); ++index)
        texts << picker.itemText(index);
    return texts;
}

class TargetPickerTest : public ::testing::Test
{
protected:
    AppModelHarness harness;
};

TEST_F(TargetPickerTest, ListsEveryReleaseAndMarksTheInstalledOne)
{
    startShipped(harness, macProfile("iMac20,2", "15.7"));
    TargetPicker shown(*harness.model);
    TargetPicker installer(*harness.model, true);
    const QComboBox &picker = *shown.menu();

    EXPECT_EQ(picker.objectName(), "assessment-target");
    EXPECT_EQ(picker.accessibleName(), "macOS version to assess");
    const QStringList listed = items(picker);
    ASSERT_EQ(listed.size(), harness.model->releases().size());
    EXPECT_EQ(listed.first(), "macOS Tahoe");
    EXPECT_TRUE(listed.contains(QStringLiteral("macOS Sequoia \u2014 installed")));
    EXPECT_TRUE(items(*installer.menu()).contains(QStringLiteral("macOS Sequoia \u2014 running on this Mac")));
    EXPECT_EQ(picker.currentText(), "macOS Tahoe");
}

TEST_F(TargetPickerTest, AHandEnteredMacHasNoRunningMarkWhereInstallersAreMade)
{
    startShipped(harness, macProfile("iMac20,2", "15.7"));
    harness.model->setDraftModel(QStringLiteral("MacBookPro11,3"));
    harness.model->setDraftOS(QStringLiteral("11.7"));
    harness.model->applyManual();
    harness.settle();
    TargetPicker picker(*harness.model);
    TargetPicker installer(*harness.model, true);

    EXPECT_TRUE(items(*picker.menu()).contains(QStringLiteral("macOS Big Sur \u2014 installed")));
    EXPECT_TRUE(items(*installer.menu()).contains(QStringLiteral("macOS Big Sur")));
}

TEST_F(TargetPickerTest, ChoosingAReleaseReassessesAndIsRemembered)
{
    startShipped(harness, macProfile("MacBookPro11,3", "11.7"));
    TargetPicker shown(*harness.model);
    QComboBox &picker = *shown.menu();
    const int sonoma = picker.findText(QStringLiteral("macOS Sonoma"));
    ASSERT_GE(sonoma, 0);

    picker.setCurrentIndex(sonoma);
    emit picker.activated(sonoma);
    harness.settle();

    EXPECT_EQ(harness.model->target(), 14);
    EXPECT_EQ(harness.model->assessment()->targetMajor, 14);
    EXPECT_EQ(picker.currentText(), "macOS Sonoma");

    harness.restart();
    harness.settle();
    EXPECT_EQ(harness.model->target(), 14);
}

TEST_F(TargetPickerTest, WithoutATargetItOffersToChooseOne)
{
    startShipped(harness, macProfile("Mac99,99", "15.7"));
    ASSERT_FALSE(harness.model->target());
    TargetPicker shown(*harness.model);
    QComboBox &picker = *shown.menu();

    EXPECT_EQ(picker.itemText(0), "Choose macOS…");
    EXPECT_EQ(picker.currentIndex(), 0);
    emit picker.activated(0);
    EXPECT_FALSE(harness.model->target());

    emit picker.activated(1);
    harness.settle();
    EXPECT_TRUE(harness.model->target());
    EXPECT_EQ(picker.findText(QStringLiteral("Choose macOS…")), -1);
}

} // namespace
} // namespace corbelan::testing

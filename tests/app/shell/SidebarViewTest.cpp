/*
 * Tests the two ways to pick a section: the sidebar's rows and the compact bar's segments. Both
 * report a user's choice through sectionChosen and are told the shown section through setSection.
 * Rows are found by section, segments by index, in the order overview, health, preparation,
 * installer USB, troubleshooting, evidence, downloads.
 */
#include "shell/SidebarView.h"
#include "design/InteractiveControl.h"
#include "design/SegmentedControl.h"
#include "shell/CompactSectionBar.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

// Reads the accessibility state, so the tests check what a screen reader is told and not how the
// row is painted.
bool selectedForAssistiveTechnology(QWidget *widget)
{
    return QAccessible::queryAccessibleInterface(widget)->state().selected;
}

TEST(SidebarView, HasOneRowPerSectionNamedAfterItsRawValue)
{
    SidebarView sidebar;
    // Each name is "sidebar-" and the section's raw value, capitals included, as in
    // "sidebar-installerUSB".
    const QStringList names{"sidebar-overview",     "sidebar-health",          "sidebar-preparation",
                            "sidebar-installerUSB", "sidebar-troubleshooting", "sidebar-evidence",
                            "sidebar-downloads"};
    for (const QString &name : names)
        EXPECT_NE(sidebar.findChild<InteractiveControl *>(name), nullptr) << name.toStdString();
    EXPECT_EQ(sidebar.objectName(), QStringLiteral("sidebar"));
    EXPECT_EQ(sidebar.row(AppSection::Preparation)->accessibleName(),
              QStringLiteral("Preparation, five preparation areas"));
    EXPECT_EQ(sidebar.row(AppSection::Evidence)->accessibleName(), QStringLiteral("Evidence & Sources"));
}

TEST(SidebarView, ChoosingARowReportsItsSectionAndOnlyTheShownSectionIsSelected)
{
    SidebarView sidebar;
    // A fixed size gives the later click at (100, 390) a known place, 10 pixels above the bottom
    // edge and below the rows.
    sidebar.resize(240, 400);
    sidebar.show();
    QSignalSpy chosen(&sidebar, &SidebarView::sectionChosen);
    QTest::mouseClick(sidebar.row(AppSection::Health), Qt::LeftButton);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.first().first().value<AppSection>(), AppSection::Health);
    // The click alone moves the selection; nothing here has called setSection yet.
    EXPECT_TRUE(selectedForAssistiveTechnology(sidebar.row(AppSection::Health)));
    EXPECT_FALSE(selectedForAssistiveTechnology(sidebar.row(AppSection::Overview)));

    // A click beside the rows changes nothing.
    QTest::mouseClick(&sidebar, Qt::LeftButton, {}, QPoint(100, 390));
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(sidebar.section(), AppSection::Health);

    sidebar.setSection(AppSection::Downloads);
    EXPECT_TRUE(selectedForAssistiveTechnology(sidebar.row(AppSection::Downloads)));
    EXPECT_FALSE(selectedForAssistiveTechnology(sidebar.row(AppSection::Health)));
}

TEST(CompactSectionBar, ShowsSevenSegmentsWithTheShortEvidenceTitle)
{
    CompactSectionBar bar;
    SegmentedControl *picker = bar.picker();
    // Stops the test on a wrong count, since the segments are reached by index below.
    ASSERT_EQ(picker->count(), 7);
    EXPECT_EQ(picker->objectName(), QStringLiteral("compact-sections"));
    EXPECT_EQ(picker->accessibleName(), QStringLiteral("Section"));
    EXPECT_EQ(picker->segment(5)->accessibleName(), QStringLiteral("Evidence"));
    EXPECT_EQ(picker->segment(3)->accessibleName(), QStringLiteral("Installer USB"));

    QSignalSpy chosen(&bar, &CompactSectionBar::sectionChosen);
    picker->segment(1)->activate();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.first().first().value<AppSection>(), AppSection::Health);
    bar.setSection(AppSection::Evidence);
    // Evidence is the sixth section, hence index 5.
    EXPECT_EQ(picker->selectedIndex(), 5);
}

} // namespace
} // namespace corbelan

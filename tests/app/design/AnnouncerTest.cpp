#include "design/Announcer.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

class AnnouncerTest : public ::testing::Test
{
protected:
    AnnouncerTest() { Announcer::clearRecent(); }
    ~AnnouncerTest() override { Announcer::clearRecent(); }

    [[nodiscard]] static QString liveText(QWidget &window)
    {
        auto *region = window.findChild<QWidget *>(QStringLiteral("accessibility-announcement"));
        return region ? QAccessible::queryAccessibleInterface(region)->text(QAccessible::Name) : QString();
    }
};

TEST_F(AnnouncerTest, WithoutAnyWindowNothingIsPosted)
{
    QMainWindow hiddenMain;
    QApplication::setActiveWindow(nullptr);
    Announcer::announce(QStringLiteral("Scan finished."));
    EXPECT_TRUE(Announcer::recent().isEmpty());
    EXPECT_EQ(hiddenMain.findChild<QWidget *>(QStringLiteral("accessibility-announcement")), nullptr);
}

TEST_F(AnnouncerTest, PostsOnTheMainWindowAtHighPriority)
{
    QMainWindow main;
    main.show();
    QDialog sheet(&main);
    sheet.show();
    QApplication::setActiveWindow(&sheet);

    Announcer::announce(QStringLiteral("Installer verified."));
    const QList<Announcement> announcements = Announcer::recent();
    ASSERT_EQ(announcements.size(), 1);
    EXPECT_EQ(announcements[0].message, QStringLiteral("Installer verified."));
    EXPECT_EQ(announcements[0].window, &main);
    EXPECT_EQ(announcements[0].priority, 90);
    EXPECT_EQ(liveText(main), QStringLiteral("Installer verified."));
}

TEST_F(AnnouncerTest, FallsBackToTheActiveWindow)
{
    QDialog panel;
    panel.show();
    QApplication::setActiveWindow(&panel);
    Announcer::announce(QStringLiteral("Copied build"));
    ASSERT_EQ(Announcer::recent().size(), 1);
    EXPECT_EQ(Announcer::recent()[0].window, &panel);
    EXPECT_EQ(liveText(panel), QStringLiteral("Copied build"));
}

TEST_F(AnnouncerTest, EachAnnouncementIsPostedEvenWhenRepeated)
{
    QMainWindow main;
    main.show();
    Announcer::announce(QStringLiteral("Copied model"));
    Announcer::announce(QStringLiteral("Copied model"));
    EXPECT_EQ(Announcer::recent().size(), 2);
    EXPECT_EQ(main.findChildren<QWidget *>(QStringLiteral("accessibility-announcement")).size(), 1);
}

} // namespace
} // namespace corbelan

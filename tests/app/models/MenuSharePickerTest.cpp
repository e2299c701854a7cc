/*
 * Checks the share menu that MenuSharePicker builds: what it offers and what it reports after a
 * choice or a close. The fixture routes file URLs to a recorder, so no file manager opens, and
 * collects the picker's callbacks as strings in one log, which lets a test compare their order
 * too.
 */
#include "models/MenuSharePicker.h"

#include "UrlRecorder.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

// Records what the picker reports.
class RecordingEvents final : public SharePickerEvents
{
public:
    void servicesOffered() override { log.append(QStringLiteral("offered")); }
    void serviceChosen(const std::optional<QString> &title) override
    {
        // A missing title is written as "nothing", so closing without a choice leaves a visible
        // entry.
        log.append(QStringLiteral("chose ") + title.value_or(QStringLiteral("nothing")));
    }
    void shared() override { log.append(QStringLiteral("shared")); }
    void shareFailed(const QString &reason, bool) override { log.append(QStringLiteral("failed ") + reason); }
    void serviceUnavailable() override { log.append(QStringLiteral("unavailable")); }

    QStringList log;
};

class MenuSharePickerTest : public ::testing::Test
{
protected:
    void SetUp() override { QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "open"); }
    // The handler is registered for the whole process, so it has to go before the fixture destroys
    // opener.
    void TearDown() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    QMenu *menu() const { return anchor.findChild<QMenu *>(QStringLiteral("planner-share-picker")); }

    QWidget anchor;
    testing::UrlRecorder opener;
    // Declared before the picker that reports to it, so it is destroyed after it.
    RecordingEvents events;
    MenuSharePicker picker;
    QTemporaryDir folder;
};

TEST_F(MenuSharePickerTest, OffersTheFolderAndMailWhereThereIsAMailProgram)
{
    picker.show(folder.filePath(QStringLiteral("plan.html")), &anchor, events);
    ASSERT_NE(menu(), nullptr);
    QStringList titles;
    for (const QAction *action : menu()->actions())
        titles.append(action->text());
    // E-mail is expected only where xdg-email is found, so the test holds on machines with and
    // without it.
    QStringList expected{QStringLiteral("Open Folder")};
    if (!QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty())
        expected.append(QStringLiteral("E-mail"));
    EXPECT_EQ(titles, expected);
    EXPECT_EQ(events.log, QStringList{QStringLiteral("offered")});
}

TEST_F(MenuSharePickerTest, OpenFolderShowsTheFolderAndKeepsTheSessionOpen)
{
    picker.show(folder.filePath(QStringLiteral("plan.html")), &anchor, events);
    menu()->actions().first()->trigger();
    // Triggering an action from code does not close the menu as a click would. Hiding it must not
    // add "chose nothing" after the choice.
    menu()->hide();
    QCoreApplication::processEvents();

    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl::fromLocalFile(folder.path())});
    // No report of delivery: the file manager never says when the file was taken.
    EXPECT_EQ(events.log, (QStringList{QStringLiteral("offered"), QStringLiteral("chose Open Folder")}));
}

TEST_F(MenuSharePickerTest, ClosingWithoutAChoiceReportsNoService)
{
    picker.show(folder.filePath(QStringLiteral("plan.html")), &anchor, events);
    picker.close();
    QCoreApplication::processEvents();
    EXPECT_EQ(events.log, (QStringList{QStringLiteral("offered"), QStringLiteral("chose nothing")}));
}

} // namespace
} // namespace corbelan

#include "design/CopyValue.h"
#include "design/Announcer.h"
#include "design/ThemedLabel.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace corbelan {
namespace {

using namespace std::chrono_literals;

// A main-thread scheduler on a clock of its own: tasks run when the test moves the clock.
class ManualClock
{
public:
    [[nodiscard]] DelayedTaskScheduler scheduler()
    {
        return [this](std::chrono::milliseconds delay, std::function<void()> task) {
            m_tasks.emplace(m_now + delay, std::move(task));
        };
    }

    void advance(std::chrono::milliseconds by)
    {
        const std::chrono::milliseconds until = m_now + by;
        while (!m_tasks.empty() && m_tasks.begin()->first <= until) {
            auto next = m_tasks.begin();
            m_now = next->first;
            std::function<void()> task = std::move(next->second);
            m_tasks.erase(next);
            task();
        }
        m_now = until;
    }

private:
    std::chrono::milliseconds m_now{0};
    std::multimap<std::chrono::milliseconds, std::function<void()>> m_tasks;
};

class CopyValueTest : public ::testing::Test
{
protected:
    CopyValueTest()
        : m_copy(
            new CopyValue("model identifier", "MacBookPro11,5", "overview-model-id", &m_window, m_clock.scheduler()))
    {
        m_window.setCentralWidget(m_copy);
        m_window.show();
        Announcer::clearRecent();
        QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
    }

    void press() { QTest::mouseClick(m_copy->copyButton(), Qt::LeftButton); }

    [[nodiscard]] QString buttonName() const
    {
        return QAccessible::queryAccessibleInterface(m_copy->copyButton())->text(QAccessible::Name);
    }

    ManualClock m_clock;
    QMainWindow m_window;
    CopyValue *m_copy;
};

TEST_F(CopyValueTest, ShowsCopiedUntilTwoSecondsAfterTheLatestPress)
{
    press();
    EXPECT_TRUE(m_copy->isShowingCopied());
    m_clock.advance(1500ms);
    press();
    // The first press's reset comes due here; it belongs to an older copy and changes nothing.
    m_clock.advance(500ms);
    EXPECT_TRUE(m_copy->isShowingCopied());
    m_clock.advance(1499ms);
    EXPECT_TRUE(m_copy->isShowingCopied());
    m_clock.advance(1ms);
    EXPECT_FALSE(m_copy->isShowingCopied());
}

TEST_F(CopyValueTest, PutsTheValueOnTheClipboardAndAnnouncesEachPress)
{
    press();
    m_clock.advance(1500ms);
    press();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("MacBookPro11,5"));
    const QList<Announcement> announcements = Announcer::recent();
    ASSERT_EQ(announcements.size(), 2);
    for (const Announcement &announcement : announcements) {
        EXPECT_EQ(announcement.message, QStringLiteral("Copied model identifier"));
        EXPECT_EQ(announcement.window, &m_window);
    }
}

TEST_F(CopyValueTest, ButtonKeepsItsNameWhileShowingCopied)
{
    EXPECT_EQ(buttonName(), QStringLiteral("Copy model identifier"));
    press();
    ASSERT_TRUE(m_copy->isShowingCopied());
    EXPECT_EQ(buttonName(), QStringLiteral("Copy model identifier"));
    EXPECT_EQ(m_copy->copyButton()->objectName(), QStringLiteral("copy-overview-model-id"));
    EXPECT_EQ(m_copy->valueLabel()->objectName(), QStringLiteral("overview-model-id"));
    EXPECT_EQ(m_copy->valueLabel()->text(), QStringLiteral("MacBookPro11,5"));
}

} // namespace
} // namespace corbelan

#include "app/views/health/HealthProgram.h"
#include "app/views/health/workbench/WorkbenchScene.h"

#include "design/ElidedLabel.h"
#include "design/Theme.h"
#include "views/health/instruments/FittedLabel.h"
#include "views/health/workbench/WorkbenchView.h"

#include <QFontMetricsF>
#include <QMap>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

// The one-line figures that are cut short: given less than their text needs shrunk as far as it
// may shrink.
QStringList cutFigures(const QWidget &root, const QWidget &window)
{
    QStringList cut;
    for (const FittedLabel *figure : root.findChildren<FittedLabel *>())
        if (figure->isVisibleTo(&window) && figure->width() + 1 < figure->minimumSizeHint().width())
            cut << figure->text();
    return cut;
}

struct Arrangement
{
    int window;
    int detail;
};

// The Workbench's faces in the program's own window, the sidebar shown and the detail as narrow
// as it may be and wider: every part of the page can be brought into view (only the page scrolls,
// and only up and down), no text is cut, and the session's actions are there.
TEST(WorkbenchLayout, EveryFaceFitsTheDetailAtEveryWidth)
{
    HealthProgram program;
    recordTwoSessions(program);
    HealthModel &health = program.health();
    program.showTab(HealthTab::Workbench);
    const QUuid newest = health.sessionsStatus().sessions.first().id;
    const QUuid older = health.sessionsStatus().sessions.last().id;

    const struct
    {
        const char *name;
        std::function<void()> show;
        QStringList controls;
    } faces[] = {
        {"session",
         [&] { health.open(newest); },
         {"workbench-back", "workbench-rename", "workbench-export", "workbench-delete", "workbench-compare-picker",
          "workbench-timeline", "workbench-summary"}},
        {"compare", [&] { health.compare(older); }, {"workbench-export", "workbench-delete", "workbench-compare"}},
        {"list", [&] { health.closeSession(); }, {"workbench-start", "workbench-delete-all"}},
        {"recording", [&] { startRecording(program); }, {"workbench-mark", "workbench-stop", "workbench-elapsed"}},
    };
    for (const auto &face : faces) {
        SCOPED_TRACE(face.name);
        face.show();
        program.settle();
        for (const Arrangement size : {Arrangement{701, 420}, {800, 560}, {920, 700}, {1100, 880}}) {
            SCOPED_TRACE(size.detail);
            program.arrange(size.window, size.detail);
            QWidget &window = *program.window();
            const QWidget *detail = window.findChild<QWidget *>(QStringLiteral("detail"));
            ASSERT_EQ(detail->width(), size.detail);
            const auto *page = window.findChild<WorkbenchView *>();
            ASSERT_NE(page, nullptr);
            for (const QString &name : face.controls) {
                const QWidget *control = page->findChild<QWidget *>(name);
                ASSERT_NE(control, nullptr) << name.toStdString();
                EXPECT_TRUE(control->isVisibleTo(&window)) << name.toStdString();
            }
            EXPECT_EQ(unreachableWidgets(*page, window).join(QStringLiteral(" | ")).toStdString(), "");
            EXPECT_EQ(clippedLabelTexts(window), "");
            EXPECT_EQ(cutFigures(*page, window).join(QStringLiteral(" | ")).toStdString(), "");
        }
    }
}

// Sessions renamed to titles as long as the store keeps, one of them in capitals (the widest
// letters): the list still fits the detail at every width. Each title stays on one line, ends in
// an ellipsis where the row is too narrow for it and then shows whole in its tooltip, and the
// card's button, every row and the delete-all button can be reached.
TEST(WorkbenchLayout, LongSessionTitlesAreCutShortToFitTheList)
{
    HealthProgram program;
    recordTwoSessions(program);
    HealthModel &health = program.health();
    const QStringList titles{
        QStringLiteral("Export of the family photo library while both fans spin up and the Dock stutters"),
        QStringLiteral("RENDERING THE WEDDING FILM IN 4K WITH EVERY EFFECT ON WHILE THE MAC RUNS HOTTER!")};
    ASSERT_EQ(titles[0].size(), 80);
    ASSERT_EQ(titles[1].size(), 80);
    const QList<PerformanceSessionSummary> sessions = health.sessionsStatus().sessions;
    ASSERT_EQ(sessions.size(), 2);
    for (qsizetype index = 0; index < sessions.size(); ++index)
        health.rename(sessions[index].id, titles[index]);
    health.closeSession();
    program.showTab(HealthTab::Workbench);

    for (const Arrangement size : {Arrangement{701, 420}, {800, 560}, {920, 700}, {1100, 880}}) {
        SCOPED_TRACE(size.detail);
        program.arrange(size.window, size.detail);
        QWidget &window = *program.window();
        const auto *page = window.findChild<WorkbenchView *>();
        ASSERT_NE(page, nullptr);
        for (const char *name : {"workbench-start", "workbench-delete-all"}) {
            const QWidget *control = page->findChild<QWidget *>(QString::fromLatin1(name));
            ASSERT_NE(control, nullptr) << name;
            EXPECT_TRUE(control->isVisibleTo(&window) && reachable(*control, window)) << name;
        }
        EXPECT_EQ(unreachableWidgets(*page, window).join(QStringLiteral(" | ")).toStdString(), "");
        EXPECT_EQ(clippedLabelTexts(window), "");

        QStringList shownTitles;
        for (const ElidedLabel *title :
             page->findChildren<ElidedLabel *>(QStringLiteral("workbench-session-row-title"))) {
            SCOPED_TRACE(title->text().toStdString());
            shownTitles << title->text();
            const QFontMetricsF metrics(Theme::Font::rowTitle());
            EXPECT_EQ(title->height(), title->sizeHint().height()) << "more than one line";
            EXPECT_LE(metrics.horizontalAdvance(title->shownText()), title->width() + 1);
            const bool cut = title->shownText() != title->text();
            if (cut) {
                EXPECT_TRUE(title->shownText().endsWith(QStringLiteral("…")));
                EXPECT_EQ(title->toolTip(), title->text());
            } else {
                EXPECT_TRUE(title->toolTip().isEmpty());
            }
            // Below 700 px neither title has room on one line.
            if (size.detail < 700) {
                EXPECT_TRUE(cut);
            }
        }
        shownTitles.sort();
        QStringList expected = titles;
        expected.sort();
        EXPECT_EQ(shownTitles, expected);
    }
}

// The six figures of a session's summary stand in one row wherever they fit side by side at their
// own widths (each figure may shrink to four fifths first); only where they do not, in even rows
// (two of three, three of two). In one row no figure is cut and each keeps at least its least
// width.
TEST(WorkbenchLayout, SummaryFiguresKeepOneRowWhereTheyFitAtTheirOwnWidths)
{
    HealthProgram program;
    recordTwoSessions(program);
    program.showTab(HealthTab::Workbench);
    ASSERT_TRUE(program.health().sessionsStatus().selected.has_value());

    QMap<int, bool> oneRowAt;
    for (int detail = 420; detail <= 900; detail += 20) {
        SCOPED_TRACE(detail);
        program.arrange(detail + 300, detail);
        QWidget &window = *program.window();
        const QWidget *strip = window.findChild<QWidget *>(QStringLiteral("workbench-summary"));
        ASSERT_NE(strip, nullptr);
        const QList<QWidget *> stats = strip->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_EQ(stats.size(), 6);
        int least = 5 * Theme::Space::l;
        QMap<int, int> perRow;
        for (const QWidget *stat : stats) {
            least += stat->minimumSizeHint().width();
            ++perRow[stat->y()];
            EXPECT_GE(stat->width(), stat->minimumSizeHint().width()) << stat->accessibleName().toStdString();
        }
        const int room = strip->width() - 2 * Theme::Space::l;
        const bool fits = least <= room;
        oneRowAt[detail] = perRow.size() == 1;
        EXPECT_EQ(perRow.size() == 1, fits) << "room " << room << ", the six need " << least;
        const QList<int> counts = perRow.values();
        for (const int count : counts)
            EXPECT_EQ(count, counts.first()) << "uneven rows";
        EXPECT_EQ(cutFigures(*strip, window).join(QStringLiteral(" | ")).toStdString(), "");
    }
    // Where the strip has 638 px and more the six figures need less.
    EXPECT_TRUE(oneRowAt.value(700));
    EXPECT_TRUE(oneRowAt.value(880));
    EXPECT_FALSE(oneRowAt.value(420));
}

} // namespace
} // namespace corbelan::testing

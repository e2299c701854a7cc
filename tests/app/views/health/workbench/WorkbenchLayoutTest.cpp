#include "app/views/health/HealthProgram.h"
#include "app/views/health/workbench/WorkbenchScene.h"

#include "views/health/instruments/FittedLabel.h"
#include "views/health/workbench/WorkbenchView.h"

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

} // namespace
} // namespace corbelan::testing

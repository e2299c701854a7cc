#include "app/views/health/HealthProgram.h"

#include "design/InteractiveControl.h"
#include "design/NativeButton.h"
#include "design/QuietButton.h"
#include "design/ThemedLabel.h"

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

// An agent of an app that is still installed, so that its details offer both buttons.
StartupItem agentOf(const QString &app)
{
    StartupItem item;
    item.label = QStringLiteral("com.example.") + app.toLower() + QStringLiteral(".agent");
    item.plist = QStringLiteral("/Library/LaunchAgents/") + item.label + QStringLiteral(".plist");
    item.program = QStringLiteral("/Applications/") + app + QStringLiteral(".app/Contents/MacOS/agent");
    item.programExists = true;
    item.summary = QStringLiteral("Keeps ") + app + QStringLiteral(" running.");
    return item;
}

// The visible labels of a row's details, one line each.
QString detailWords(const QWidget &window, const QString &label)
{
    for (const QWidget *row : window.findChildren<QWidget *>(QStringLiteral("startup-item"))) {
        if (row->accessibleName() != label || !row->isVisibleTo(&window))
            continue;
        const auto *box = row->findChild<QWidget *>(QStringLiteral("startup-item-details"));
        if (!box)
            return QStringLiteral("<closed>");
        QStringList words;
        for (const ThemedLabel *text : box->findChildren<ThemedLabel *>(Qt::FindDirectChildrenOnly))
            if (text->isVisibleTo(&window))
                words << text->objectName() + QStringLiteral(": ") + text->text();
        return words.join(QLatin1Char('\n'));
    }
    return QStringLiteral("<no row>");
}

// Presses the control `name` of the row of `label`.
bool pressIn(QWidget &window, const QString &label, const QString &name)
{
    for (QWidget *row : window.findChildren<QWidget *>(QStringLiteral("startup-item"))) {
        if (row->accessibleName() != label)
            continue;
        auto *control = row->findChild<InteractiveControl *>(name);
        if (!control || !control->isVisibleTo(&window))
            return false;
        control->activate();
        return true;
    }
    return false;
}

// With no file manager to ask, each "Show … in …" button of Startup Items says so under itself,
// in its own row, naming where the file is; the other row and the other button say nothing, and
// a file manager that answers again takes the sentence away.
TEST(StartupRevealAnswers, EachShowButtonAnswersBesideItselfWhenNoFileManagerOpens)
{
    HealthProgram program;
    program.startupItems = {agentOf(QStringLiteral("Dropbox")), agentOf(QStringLiteral("Zoom"))};
    program.fileManagerAnswers = false;
    program.showTab(HealthTab::Startup);
    program.settle();
    QWidget &window = *program.window();
    const QString dropbox = program.startupItems.at(0).label;
    const QString zoom = program.startupItems.at(1).label;
    for (const QString &label : {dropbox, zoom}) {
        ASSERT_TRUE(pressIn(window, label, QStringLiteral("startup-details-") + label)) << label.toStdString();
        program.settle();
    }
    const auto missing = [](const QString &path) {
        return QStringLiteral("No file manager could be opened on this system. The file is at ") + path
               + QLatin1Char('.');
    };
    const QString zoomQuiet = detailWords(window, zoom);
    const struct
    {
        const char *control;
        QString path;
    } controls[] = {
        {"startup-reveal", program.startupItems.at(0).plist},
        {"startup-reveal-app", QStringLiteral("/Applications/Dropbox.app")},
    };
    for (const auto &control : controls) {
        SCOPED_TRACE(control.control);
        const QString name = QString::fromLatin1(control.control);
        program.asked.clear();
        ASSERT_TRUE(pressIn(window, dropbox, name));
        program.settle();
        EXPECT_EQ(program.asked, QStringList{control.path});
        const QString words = detailWords(window, dropbox);
        EXPECT_TRUE(words.endsWith(name + QStringLiteral("-answer: ") + missing(control.path))) << words.toStdString();
        EXPECT_EQ(words.count(QStringLiteral("-answer: ")), 1) << words.toStdString();
        EXPECT_EQ(detailWords(window, zoom), zoomQuiet);
    }

    program.fileManagerAnswers = true;
    ASSERT_TRUE(pressIn(window, dropbox, QStringLiteral("startup-reveal-app")));
    program.settle();
    EXPECT_FALSE(detailWords(window, dropbox).contains(QStringLiteral("-answer: ")));
}

} // namespace
} // namespace corbelan::testing

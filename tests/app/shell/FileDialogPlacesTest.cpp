#include "app/AppTesting.h"
#include "models/FileDialogs.h"
#include "models/PreflightServices.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"
#include "shell/MenuValidation.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace corbelan::testing {
namespace {

// The panel of each kind opens in the home folder the first time (a fresh, empty one here, so no
// folder a panel prefers exists), then where a panel of its kind was last answered.
class FileDialogPlaces : public ::testing::Test
{
protected:
    void SetUp() override { qputenv("HOME", home.path().toLocal8Bit()); }
    void TearDown() override { qputenv("HOME", previousHome); }

    // Answers `panel` with `answer`, or cancels it without one; returns the folder it opened in.
    static QString answered(QFileDialog *panel, const std::optional<QString> &answer)
    {
        if (!panel)
            return QStringLiteral("(no panel)");
        const QString opened = panel->directory().absolutePath();
        // Found once: a closed panel goes only on the next turn of the event loop.
        panel->setObjectName(QString());
        if (answer)
            panel->selectFile(*answer);
        QDialog *dialog = panel;
        answer ? dialog->accept() : dialog->reject();
        return opened;
    }

    // The same for the modal panel `open` shows.
    static QString modalPanelFolder(const std::function<void()> &open, const std::optional<QString> &answer)
    {
        QString opened;
        QTimer::singleShot(0, [&opened, answer] {
            opened = answered(qobject_cast<QFileDialog *>(QApplication::activeModalWidget()), answer);
        });
        open();
        return opened;
    }

    QByteArray previousHome = qgetenv("HOME");
    QTemporaryDir home;
};

TEST_F(FileDialogPlaces, EachKindStartsAtHomeThenWhereItWasLastAnswered)
{
    LaunchedApp app;
    app.setup.runJobs();
    app.delegate.mainWindow()->showWindow();
    // File → Save a Copy…: the planner's own panel, open beside the window until answered.
    const auto planCopy = [&app](const std::optional<QString> &answer) {
        app.delegate.perform(MenuCommand::SavePhonePlan, std::nullopt);
        return answered(
            app.delegate.mainWindow()->window()->findChild<QFileDialog *>(QStringLiteral("planner-export-panel")),
            answer);
    };
    const auto sessionExport = [](const std::optional<QString> &answer) {
        return modalPanelFolder(
            [] { (void)askForSessionExportFile(QStringLiteral("Session.json"), QStringLiteral("Export")); }, answer);
    };
    const auto kitFolder = [this](const std::optional<QString> &answer) {
        FolderRequest request{QStringLiteral("Save Recovery Kit"), QStringLiteral("Save Kit Here"), QString(),
                              home.filePath(QStringLiteral("Documents"))};
        return modalPanelFolder([&request] { (void)askForFolder(request); }, answer);
    };
    const struct
    {
        const char *name;
        std::function<QString(const std::optional<QString> &answer)> open;
        QString answer;
    } kinds[] = {
        {"Save a Copy", planCopy, QStringLiteral("plans/Plan.html")},
        {"session Export", sessionExport, QStringLiteral("sessions/Session.json")},
        {"Save to Folder", kitFolder, QStringLiteral("kits")},
    };
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.name);
        EXPECT_EQ(kind.open(std::nullopt), home.path()) << "the first panel";
        const QString answer = home.filePath(kind.answer);
        const QString folder = QFileInfo(answer).suffix().isEmpty() ? answer : QFileInfo(answer).absolutePath();
        ASSERT_TRUE(QDir().mkpath(folder));
        kind.open(answer);
        EXPECT_EQ(kind.open(std::nullopt), folder) << "the next panel";
    }
}

} // namespace
} // namespace corbelan::testing

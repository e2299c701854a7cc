#include "app/LayoutChecks.h"
#include "app/views/ProgramTesting.h"
#include "design/InteractiveControl.h"
#include "models/NavigationState.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"
#include "shell/MenuValidation.h"

#include <QLabel>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

// Actions that cannot do their work on this system still answer where the person looks, not
// only to assistive technology: a line beside the control, or a sheet over the window.
struct Shown
{
    explicit Shown(ProgramUnderTest &program)
        : window(*program.app.delegate.mainWindow()->window())
    {
        program.app.delegate.mainWindow()->showWindow();
        window.resize(1100, 900);
    }

    // The text of the visible label named `identifier`, or nothing.
    [[nodiscard]] std::optional<QString> label(const QString &identifier)
    {
        layOut(window);
        const auto *found = window.findChild<QLabel *>(identifier);
        if (!found || !found->isVisibleTo(&window) || shownPart(*found, window).isEmpty())
            return std::nullopt;
        return found->text();
    }

    void press(const QString &identifier)
    {
        layOut(window);
        auto *control = window.findChild<InteractiveControl *>(identifier);
        ASSERT_NE(control, nullptr) << identifier.toStdString();
        control->activate();
    }

    MainWindow &window;
};

TEST(VisibleAnswers, OpenSoftwareUpdateSaysBesideTheButtonThatItIsMissing)
{
    ProgramUnderTest program;
    Shown shown(program);
    // A 2014 MacBook Pro on Big Sur, the last release Apple supports on it: Software Update is
    // the way to its updates.
    program.model().setTarget(11);
    program.model().showInstallation(false);
    program.settle();
    EXPECT_EQ(shown.label(QStringLiteral("installed-open-software-update-answer")), std::nullopt);

    shown.press(QStringLiteral("installed-open-software-update"));
    program.settle();
    EXPECT_EQ(shown.label(QStringLiteral("installed-open-software-update-answer")),
              QStringLiteral("Software Update isn’t available on this system."));
}

TEST(VisibleAnswers, CheckApplesListSaysWhenItAskedOnTheListsLine)
{
    ProgramUnderTest program;
    Shown shown(program);
    program.model().setSection(AppSection::Downloads);
    program.settle();
    EXPECT_EQ(shown.label(QStringLiteral("downloads-apple-checked")), QStringLiteral("Not checked"));

    shown.press(QStringLiteral("downloads-check-apple"));
    program.settle();
    const std::optional<QString> line = shown.label(QStringLiteral("downloads-apple-checked"));
    ASSERT_TRUE(line.has_value());
    EXPECT_TRUE(line->startsWith(QLatin1String("Checked "))) << line->toStdString();
    EXPECT_TRUE(line->endsWith(QStringLiteral(" · no list"))) << line->toStdString();
}

TEST(VisibleAnswers, CopyDiagnosticsSaysSoInASheetOverTheWindow)
{
    ProgramUnderTest program;
    Shown shown(program);
    program.app.delegate.perform(MenuCommand::CopyDiagnostics, std::nullopt);
    auto *sheet = shown.window.findChild<QMessageBox *>(QStringLiteral("diagnostics-copied"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->text(), QStringLiteral("Diagnostics copied"));
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    sheet->accept();
}

} // namespace
} // namespace corbelan::testing

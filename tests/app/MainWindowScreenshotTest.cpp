#include "AppTesting.h"
#include "MainWindow.h"
#include "MainWindowController.h"
#include "design/Appearance.h"

#include "design/DesignTesting.h"

#include <QDir>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

// The main window after a hand-entered model was assessed, at its first size, in both
// appearances. With TESSARY_SCREENSHOTS set the pictures are written to build/screenshots for a
// person to look at.
TEST(MainWindowScreenshot, ShowsAnAssessedHandEnteredModelInBothAppearances)
{
    for (const bool dark : {false, true}) {
        AppearanceScope scope(dark ? AppearancePreference::Dark : AppearancePreference::Light);
        LaunchedApp app;
        app.delegate.preferences().setAppearance(dark ? AppearancePreference::Dark : AppearancePreference::Light);
        app.setup.runJobs();
        app.model().beginManualEntry();
        app.model().setDraftModel(QStringLiteral("iMac14,2"));
        app.model().setDraftOS(QStringLiteral("10.15.7"));
        app.model().applyManual();
        ASSERT_TRUE(app.model().assessment().has_value());
        ASSERT_TRUE(app.model().manual());

        MainWindow *window = app.delegate.mainWindow()->window();
        window->resize(980, 700);
        QCoreApplication::processEvents();
        const QImage image = rendered(*window);
        EXPECT_EQ(image.size(), QSize(980, 700));
        if (qEnvironmentVariableIsEmpty("TESSARY_SCREENSHOTS"))
            continue;
        const QString folder = QStringLiteral(TESSARY_BINARY_DIR "/screenshots");
        QDir().mkpath(folder);
        const QString path = QStringLiteral("%1/main-window-%2.png").arg(folder, dark ? "dark" : "light");
        ASSERT_TRUE(image.save(path)) << path.toStdString();
    }
}

} // namespace
} // namespace corbelan::testing

/*
 * Turns pages of the running app model into PNG files, once in light and once in dark. The fixture
 * first brings the model to a finished assessment; a test then picks a topic or preference, builds
 * its page on that model and passes it to keep(), which sizes it, writes the pictures and deletes
 * it. Topics are chosen before the page is built.
 */
#include "app/design/DesignTesting.h"
#include "app/views/ViewTesting.h"
#include "design/DisclosureButton.h"
#include "screenshots/Screenshots.h"
#include "views/evidence/EvidenceView.h"
#include "views/troubleshooting/TroubleshootingView.h"

#include <QApplication>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

// The evidence and troubleshooting pages of a 2013 MacBook Pro on Big Sur planning Tahoe, drawn
// through the shipped knowledge package: evidence-*.png and troubleshooting-*.png.
class Pages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The profile and engine factory are in place before start(). A failed ASSERT here makes
        // googletest skip the test body, so the tests use the assessment without checking it
        // again.
        HardwareProfile profile = macProfile("MacBookPro11,3", "11.7.10");
        profile.modelName = QStringLiteral("MacBook Pro");
        profile.architecture = QStringLiteral("x86_64");
        app.hardware->setProfile(profile);
        app.makeEngine = [] { return std::make_unique<CompatibilityService>(); };
        app.start();
        app.settle();
        app.model->setTarget(26);
        ASSERT_TRUE(app.model->assessment().has_value());
        ASSERT_EQ(app.model->assessment()->status, QStringLiteral("experimental"));
        ASSERT_NE(app.model->planner(), nullptr);
    }

    // Draws `page` on the canvas at `width` and `height`; a height of 0 takes all the page needs.
    void keep(QWidget *page, const QString &name, int width, int height)
    {
        for (const bool dark : {false, true}) {
            AppearanceScope scope(dark ? AppearancePreference::Dark : AppearancePreference::Light);
            CanvasHost host(page);
            host.resize(width, height > 0 ? height : 800);
            host.show();
            QApplication::processEvents();
            // The 800 above is only a provisional height. heightForWidth() gives -1 when the
            // content's height does not depend on its width, and the size hint is used then.
            if (height == 0) {
                const auto *scroll = qobject_cast<QScrollArea *>(page);
                ASSERT_NE(scroll, nullptr);
                const int needed = scroll->widget()->heightForWidth(width);
                host.resize(width, needed > 0 ? needed : scroll->widget()->sizeHint().height());
                QApplication::processEvents();
            }
            keepScreenshot(host, inAppearance(name, dark));
            // Both passes share one page. Without this, the host would delete it as its child at
            // the end of the light pass, and the dark pass would use a dead widget.
            page->setParent(nullptr);
        }
        delete page;
    }

    // Declared before the app, so the locale is set while the app is built and restored only after
    // it is gone.
    LocaleScope locale{americanEnglish()};
    AppModelHarness app;
};

TEST_F(Pages, Evidence)
{
    app.preferences->setShowTechnicalDetails(true);
    keep(new EvidenceView(*app.model, *app.preferences), QStringLiteral("evidence"), 900, 0);
}

TEST_F(Pages, TroubleshootingIntro)
{
    keep(new TroubleshootingView(*app.model), QStringLiteral("troubleshooting-intro"), 980, 720);
}

TEST_F(Pages, TroubleshootingGraphics)
{
    app.model->setSelectedTopic(QStringLiteral("graphics"));
    auto *page = new TroubleshootingView(*app.model);
    keep(page, QStringLiteral("troubleshooting-graphics"), 980, 720);
}

TEST_F(Pages, TroubleshootingBoot)
{
    app.model->setSelectedTopic(QStringLiteral("boot"));
    auto *page = new TroubleshootingView(*app.model);
    page->resize(980, 720);
    page->findChild<DisclosureButton *>(QStringLiteral("startup-help-1"))->activate();
    app.model->refresh();
    keep(page, QStringLiteral("troubleshooting-boot"), 980, 720);
}

TEST_F(Pages, TroubleshootingOneColumn)
{
    app.model->setSelectedTopic(QStringLiteral("freeze"));
    auto *page = new TroubleshootingView(*app.model);
    page->resize(600, 720);
    auto *more = page->findChild<DisclosureButton *>(QStringLiteral("topic-more"));
    ASSERT_NE(more, nullptr);
    more->activate();
    // Drawn afresh, the chevron starts turned rather than in the middle of its turn.
    app.model->refresh();
    keep(page, QStringLiteral("troubleshooting-one-column"), 600, 720);
}

} // namespace
} // namespace corbelan::testing

#include "OverviewTesting.h"

#include "app/AppTesting.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"

#include "TestPaths.h"
#include "app/LayoutChecks.h"
#include "app/design/DesignTesting.h"
#include "views/overview/MacOSArtwork.h"
#include "views/overview/MacOSMap.h"
#include "views/overview/OverviewPage.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

// The main window's first size, and the page's room in it for the full-length pictures (the
// sidebar takes 220 of the width).
constexpr QSize kWindowSize(980, 700);
constexpr int kPageWidth = 760;

struct Scenario
{
    const char *name;
    HardwareProfile profile;
};

HardwareProfile described(const char *model, const char *osVersion, const char *build, const QString &processor,
                          quint64 gigabytes, const QStringList &graphics)
{
    HardwareProfile profile = macProfile(model, osVersion);
    profile.osBuild = QString::fromLatin1(build);
    profile.processor = processor;
    profile.architecture = QStringLiteral("x86_64");
    profile.memoryBytes = gigabytes << 30;
    profile.graphics = graphics;
    return profile;
}

const Scenario kScenarios[] = {
    {"official", described("iMac20,2", "15.7", "24G222", "Intel(R) Core(TM) i9-10910 CPU @ 3.60GHz", 32,
                           {"AMD Radeon Pro 5500 XT"})},
    {"experimental", described("MacBookPro11,3", "11.7", "20G817", "Intel(R) Core(TM) i7-4870HQ CPU @ 2.50GHz", 16,
                               {"Intel Iris Pro", "NVIDIA GeForce GT 750M"})},
    {"blocked", described("MacBookPro15,1", "15.7", "24G222", "Intel(R) Core(TM) i7-8850H CPU @ 2.60GHz", 16,
                          {"Intel UHD Graphics 630", "Radeon Pro 560X"})},
    {"unknown", macProfile("Mac99,99", "15.7")},
};

void save(QWidget &page, const QString &name)
{
    const QString folder = (TestPaths::binaryDir() + QStringLiteral("/screenshots"));
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/") + name + QStringLiteral(".png");
    ASSERT_TRUE(rendered(page).save(path)) << path.toStdString();
}

// Writes the overview of four Macs against macOS 26 in both appearances to build/screenshots,
// for a person to look at: the main window at its first size, and the page at full length.
// TESSARY_SCREENSHOTS=1 build/tests/app_tests --gtest_filter='OverviewScreenshots.*'
TEST(OverviewScreenshots, FourMacsInBothAppearances)
{
    if (qEnvironmentVariableIsEmpty("TESSARY_SCREENSHOTS"))
        GTEST_SKIP() << "set TESSARY_SCREENSHOTS to write the screenshots";
    for (const Scenario &scenario : kScenarios) {
        for (const bool dark : {false, true}) {
            const AppearancePreference appearance = dark ? AppearancePreference::Dark : AppearancePreference::Light;
            AppearanceScope scope(appearance);
            AppSetup setup(AppSetup::Engine::Shipped, scenario.profile);
            AppDelegate delegate(
                setup.makePreferences(), [&setup] { return setup.services(); }, [] {});
            delegate.applicationDidFinishLaunching();
            delegate.preferences().setAppearance(dark ? Preferences::Appearance::Dark : Preferences::Appearance::Light);
            setup.runJobs();
            delegate.model()->setTarget(26);
            setup.runJobs();
            ASSERT_EQ(delegate.model()->assessment()->targetMajor, 26) << scenario.name;

            MainWindow *window = delegate.mainWindow()->window();
            window->resize(kWindowSize);
            layOut(*window);
            EXPECT_NE(window->findChild<QLabel *>(QStringLiteral("verdict-heading")), nullptr) << scenario.name;
            EXPECT_EQ(clippedLabelTexts(*window), "") << scenario.name;
            const QString name = QStringLiteral("overview-%1-%2").arg(scenario.name, dark ? "dark" : "light");
            save(*window, name);

            OverviewPage page(*delegate.model(), delegate.preferences());
            page.resize(kPageWidth, kWindowSize.height());
            page.show();
            deliver();
            // Twice: the first resize can take away the scroll bar, and with it some wrapping.
            for (int pass = 0; pass < 2; ++pass) {
                const int fullHeight = page.scrollArea()->widget()->sizeHint().height();
                page.resize(kPageWidth, std::max(fullHeight, kWindowSize.height()));
                deliver();
            }
            save(page, name + QStringLiteral("-full"));
        }
    }
}

// The overview in the main window as a person sees it, light and dark, at a narrower and a wide
// window: a Mac that sees every release of the catalog on the map (a 2013 MacBook Pro on High
// Sierra: four by Apple, four patched, Tahoe as a prerelease) and a model the catalog does not
// know. Every label gets the room its text needs, every tile the width its words need, and the
// chosen target is in view. TESSARY_SCREENSHOTS=1 writes overview-<case>-<width>-<appearance>.png.
TEST(OverviewScreenshots, EveryReleaseAndAnUnknownModelShowWholeTexts)
{
    const Scenario scenarios[] = {
        {"all-releases", described("MacBookPro11,3", "10.13.6", "17G14042", "Intel(R) Core(TM) i7-4870HQ CPU @ 2.50GHz",
                                   16, {"Intel Iris Pro", "NVIDIA GeForce GT 750M"})},
        {"unknown-model", macProfile("Mac99,99", "15.7")},
    };
    const QSize sizes[] = {{1040, 760}, {1440, 900}};
    for (const Scenario &scenario : scenarios) {
        for (const QSize &size : sizes) {
            for (const bool dark : {false, true}) {
                const QString name = QStringLiteral("overview-%1-%2-%3")
                                         .arg(QLatin1String(scenario.name))
                                         .arg(size.width())
                                         .arg(dark ? "dark" : "light");
                SCOPED_TRACE(name.toStdString());
                AppearanceScope scope(dark ? AppearancePreference::Dark : AppearancePreference::Light);
                AppSetup setup(AppSetup::Engine::Shipped, scenario.profile);
                AppDelegate delegate(
                    setup.makePreferences(), [&setup] { return setup.services(); }, [] {});
                delegate.applicationDidFinishLaunching();
                delegate.preferences().setAppearance(dark ? Preferences::Appearance::Dark
                                                          : Preferences::Appearance::Light);
                setup.runJobs();
                ASSERT_TRUE(delegate.model()->assessment().has_value());

                MainWindow *window = delegate.mainWindow()->window();
                window->resize(size);
                layOut(*window);
                const auto *heading = window->findChild<QLabel *>(QStringLiteral("verdict-heading"));
                const auto *summary = window->findChild<QLabel *>(QStringLiteral("compatibility-summary"));
                ASSERT_TRUE(heading && summary);
                EXPECT_FALSE(shownPart(*heading, *window).isEmpty());
                EXPECT_EQ(clippedLabelTexts(*window), "");

                auto *map = window->findChild<MacOSMap *>();
                ASSERT_NE(map, nullptr);
                const std::optional<double> target = delegate.model()->target();
                for (const MacOSOption &option : map->options()) {
                    const auto *tile = map->findChild<QWidget *>(QStringLiteral("option-") + option.name);
                    ASSERT_NE(tile, nullptr);
                    EXPECT_GE(tile->width(), MacOSMap::contentWidth(option)) << option.name.toStdString();
                    if (target && *target == option.major) {
                        EXPECT_EQ(shownPart(*tile, *window).size(), tile->size()) << "chosen tile out of view";
                    }
                }
                if (!qEnvironmentVariableIsEmpty("TESSARY_SCREENSHOTS"))
                    save(*window, name);
            }
        }
    }
}

// Every painting of the map at twice a wide tile's size, to judge the drawing itself.
TEST(OverviewScreenshots, ReleaseArtwork)
{
    if (qEnvironmentVariableIsEmpty("TESSARY_SCREENSHOTS"))
        GTEST_SKIP() << "set TESSARY_SCREENSHOTS to write the screenshots";
    const QStringList names{"Catalina", "Big Sur", "Monterey",    "Ventura", "Sonoma",
                            "Sequoia",  "Tahoe",   "Golden Gate", "Mojave"};
    const QSizeF painting(136 * 2, 44 * 2);
    const int gap = 12;
    QImage sheet(QSize(int(painting.width()) * 3 + gap * 4, int(painting.height()) * 3 + gap * 4),
                 QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (int index = 0; index < names.size(); ++index) {
        const QPointF at(gap + (index % 3) * (painting.width() + gap), gap + (index / 3) * (painting.height() + gap));
        MacOSArtwork::paint(painter, QRectF(at, painting), names.at(index));
    }
    painter.end();
    const QString folder = (TestPaths::binaryDir() + QStringLiteral("/screenshots"));
    QDir().mkpath(folder);
    ASSERT_TRUE(sheet.save(folder + QStringLiteral("/overview-artwork.png")));
}

} // namespace
} // namespace corbelan::testing

#include "app/LayoutChecks.h"
#include "app/design/DesignTesting.h"
#include "app/views/overview/OverviewScenes.h"
#include "screenshots/Screenshots.h"
#include "views/overview/MacOSArtwork.h"
#include "views/overview/OverviewPage.h"

#include <QPainter>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

// The page's room in the main window at its first size, for the full-length pictures (the
// sidebar takes 220 of the width).
constexpr int kPageWidth = 760;

// The overview of four Macs against macOS 26, light and dark: the main window at its first size
// (overview-<case>-<appearance>.png), and the page at full length (…-full.png).
TEST(Overview, FourMacsInBothAppearances)
{
    for (const OverviewMac &mac : verdictMacs()) {
        for (const bool dark : {false, true}) {
            LaunchedOverview launched(mac.profile, dark);
            launched.target(26);
            ASSERT_TRUE(launched.model().assessment().has_value()) << mac.name;
            const QString name = inAppearance(QStringLiteral("overview-") + QLatin1String(mac.name), dark);
            keepScreenshot(launched.window(kOverviewWindowSize), name);

            OverviewPage page(launched.model(), launched.delegate.preferences());
            page.resize(kPageWidth, kOverviewWindowSize.height());
            page.show();
            deliver();
            // Twice: the first resize can take away the scroll bar, and with it some wrapping.
            for (int pass = 0; pass < 2; ++pass) {
                const int fullHeight = page.scrollArea()->widget()->sizeHint().height();
                page.resize(kPageWidth, std::max(fullHeight, kOverviewWindowSize.height()));
                deliver();
            }
            keepScreenshot(page, name + QStringLiteral("-full"));
        }
    }
}

// A Mac that sees every release on the map and a model the catalog does not know, at a narrower
// and a wide window: overview-<case>-<width>-<appearance>.png.
TEST(Overview, EveryReleaseAndAnUnknownModel)
{
    for (const OverviewMac &mac : mapMacs()) {
        for (const QSize &size : {QSize(1040, 760), QSize(1440, 900)}) {
            for (const bool dark : {false, true}) {
                LaunchedOverview launched(mac.profile, dark);
                ASSERT_TRUE(launched.model().assessment().has_value()) << mac.name;
                keepScreenshot(
                    launched.window(size),
                    inAppearance(QStringLiteral("overview-%1-%2").arg(QLatin1String(mac.name)).arg(size.width()),
                                 dark));
            }
        }
    }
}

// Every painting of the map at twice a wide tile's size, to judge the drawing itself:
// overview-artwork.png.
TEST(Overview, ReleaseArtwork)
{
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
    keepScreenshot(sheet, QStringLiteral("overview-artwork"));
}

} // namespace
} // namespace corbelan::testing

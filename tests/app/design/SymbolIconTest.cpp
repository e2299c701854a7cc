#include "DesignTesting.h"

#include "design/SymbolIcon.h"

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

bool anyInk(const QImage &image, const QColor &background)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != background)
                return true;
        }
    }
    return false;
}

TEST(SymbolIcon, KnownSymbolsDrawInTheirColour)
{
    AppearanceScope light(AppearancePreference::Light);
    SymbolIcon icon("externaldrive.fill");
    icon.setColor(Theme::Color::link);
    icon.resize(icon.sizeHint());
    icon.show();
    ASSERT_TRUE(icon.hasSymbol());
    const QImage image = rendered(icon);
    EXPECT_TRUE(colorNear(image.pixelColor(image.width() / 4, image.height() / 2), QColor(0x1B56B9)))
        << "inside the filled drive body";
}

TEST(SymbolIcon, UnknownNamesDrawNothingButKeepTheirFrame)
{
    for (const char *name : {"no.such.symbol", "../BrandMark", "", "Externaldrive"}) {
        SymbolIcon icon(name);
        EXPECT_FALSE(icon.hasSymbol()) << name;
        EXPECT_EQ(icon.sizeHint(), QSize(18, 16)) << name;
        icon.resize(icon.sizeHint());
        icon.show();
        EXPECT_FALSE(anyInk(rendered(icon), icon.palette().color(QPalette::Window))) << name;
    }
}

TEST(SymbolIcon, EverySymbolTheScreensNameIsBundled)
{
    const char *names[] = {
        "desktopcomputer",
        "waveform.path.ecg",
        "checklist",
        "externaldrive",
        "lifepreserver",
        "doc.text.magnifyingglass",
        "arrow.down.circle",
        "clock.arrow.circlepath",
        "internaldrive",
        "app.connected.to.app.below.fill",
        "arrow.down.circle.fill",
        "externaldrive.fill",
        "power.circle.fill",
        "checkmark.shield.fill",
        "lifepreserver.fill",
        "power",
        "hammer.fill",
        "square.stack.3d.up",
        "chevron.right",
        "gearshape",
        "circle.lefthalf.filled",
        "hand.raised",
        "display",
        "doc.richtext",
        "doc.text",
        "checkmark.shield",
        "shippingbox",
        "wrench.and.screwdriver",
    };
    for (const char *name : names)
        EXPECT_TRUE(SymbolIcon(name).hasSymbol()) << name;
}

} // namespace
} // namespace corbelan::testing

#include "ControlGallery.h"
#include "DesignTesting.h"

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

using Page = ControlGallery::Page;

constexpr QRgb kLightCanvas = 0xEAF0F8;
constexpr QRgb kDarkCanvas = 0x0D1422;

// Where in a named part to look: a pixel offset from its left edge (or right edge when negative)
// and a share of its height.
struct Probe
{
    int x = 0;
    qreal heightShare = 0.5;
};

struct PixelCase
{
    const char *description;
    Page page;
    QString part;
    Probe probe;
    QColor light;
    QColor dark;
};

void PrintTo(const PixelCase &pixelCase, std::ostream *out)
{
    *out << pixelCase.description;
}

class ControlGalleryPixels : public ::testing::TestWithParam<PixelCase>
{
};

TEST_P(ControlGalleryPixels, MatchTheTokensInBothAppearances)
{
    const PixelCase &pixelCase = GetParam();
    for (const bool dark : {false, true}) {
        AppearanceScope scope(dark ? AppearancePreference::Dark : AppearancePreference::Light);
        ControlGallery gallery(pixelCase.page);
        showLaidOut(gallery);
        const QImage image = rendered(gallery);
        QWidget *part = gallery.part(pixelCase.part);
        ASSERT_NE(part, nullptr) << pixelCase.part.toStdString();
        const int x = pixelCase.probe.x >= 0 ? pixelCase.probe.x : part->width() + pixelCase.probe.x;
        const QPoint at = part->mapTo(&gallery, QPoint(x, int(part->height() * pixelCase.probe.heightShare)));
        EXPECT_TRUE(colorNear(image.pixelColor(at), dark ? pixelCase.dark : pixelCase.light))
            << pixelCase.description << (dark ? " (dark)" : " (light)");
    }
}

const QColor kCanvasLight(kLightCanvas);
const QColor kCanvasDark(kDarkCanvas);

INSTANTIATE_TEST_SUITE_P(
    DesignSystem, ControlGalleryPixels,
    ::testing::Values(
        PixelCase{"caution panel fill is the warning surface, not the caution colour",
                  Page::Blocks,
                  "callout-caution",
                  {-6},
                  QColor(0xE8EFFA),
                  QColor(0x152640)},
        PixelCase{"positive panel fill is the tone at 0.075 / 0.15",
                  Page::Blocks,
                  "callout-positive",
                  {-6},
                  over(0x16652A, 0.075, kLightCanvas),
                  over(0x67D487, 0.15, kDarkCanvas)},
        PixelCase{"critical panel fill is the tone at 0.075 / 0.15",
                  Page::Blocks,
                  "callout-critical",
                  {-6},
                  over(0xB0251B, 0.075, kLightCanvas),
                  over(0xFF8F84, 0.15, kDarkCanvas)},
        PixelCase{"grouped surface fill", Page::Blocks, "grouped-surface", {-6}, QColor(0xF4F7FC), QColor(0x18243A)},
        PixelCase{"primary button is the fixed accent in both appearances",
                  Page::Controls,
                  "button-primary",
                  {4},
                  QColor(0x2460CC),
                  QColor(0x2460CC)},
        PixelCase{"destructive primary button is solid red",
                  Page::Controls,
                  "button-destructivePrimary",
                  {4},
                  QColor(0xB0251B),
                  QColor(0xB0251B)},
        PixelCase{"secondary button fill", Page::Controls, "button-secondary", {4}, QColor(0xE0E9F6), QColor(0x263B57)},
        PixelCase{
            "destructive button fill", Page::Controls, "button-destructive", {4}, QColor(0xF7E6E4), QColor(0x442B31)},
        PixelCase{"disabled primary: fill alpha 0.35 inside a view at 0.5",
                  Page::Controls,
                  "disabled-button-primary",
                  {4},
                  over(0x2460CC, 0.175, kLightCanvas),
                  over(0x2460CC, 0.175, kDarkCanvas)},
        PixelCase{"action card fill", Page::Controls, "card", {6}, QColor(0xDDE7F7), QColor(0x1A3152)},
        PixelCase{"glyph background takes the tone colour",
                  Page::Glyphs,
                  "glyph-check-positive",
                  {11, 3.0 / 22},
                  QColor(0x16652A),
                  QColor(0x67D487)},
        PixelCase{"caution glyph background",
                  Page::Glyphs,
                  "glyph-question-caution",
                  {11, 3.0 / 22},
                  QColor(0x8A4A00),
                  QColor(0xFFB648)},
        PixelCase{"mark is white in light, near-black in dark",
                  Page::Glyphs,
                  "large-glyph-plus",
                  {22, 0.5},
                  QColor(0xFFFFFF),
                  QColor(0x141414)},
        PixelCase{"a circle reaches the top centre",
                  Page::Glyphs,
                  "large-glyph-plus",
                  {22, 1.0 / 44},
                  QColor(0x1A58B3),
                  QColor(0x82B6FF)},
        PixelCase{"the exclamation triangle's rounded top leaves the top centre empty",
                  Page::Glyphs,
                  "large-glyph-exclamation",
                  {22, 1.0 / 44},
                  kCanvasLight,
                  kCanvasDark},
        PixelCase{"the cross octagon covers what a circle leaves empty",
                  Page::Glyphs,
                  "large-glyph-cross",
                  {13, 0},
                  QColor(0x1A58B3),
                  QColor(0x82B6FF)},
        PixelCase{
            "a circle leaves that corner empty", Page::Glyphs, "large-glyph-check", {13, 0}, kCanvasLight, kCanvasDark},
        PixelCase{"chip capsule is the tone fill",
                  Page::Glyphs,
                  "chip-caution",
                  {4},
                  over(0x8A4A00, 0.075, kLightCanvas),
                  over(0xFFB648, 0.15, kDarkCanvas)},
        PixelCase{"Mac body is filled with the surface colour",
                  Page::Glyphs,
                  "mac-desktop",
                  {32, 0.66},
                  QColor(0xF4F7FC),
                  QColor(0x18243A)}));

TEST(ControlGallery, RendersEveryPageInBothAppearances)
{
    for (const Page page : {Page::Controls, Page::Glyphs, Page::Blocks}) {
        for (const bool dark : {false, true}) {
            const QImage image = ControlGallery::drawn(page, dark);
            ASSERT_FALSE(image.isNull());
            // The page is painted on the canvas of its appearance.
            EXPECT_TRUE(colorNear(image.pixelColor(1, 1), dark ? kCanvasDark : kCanvasLight))
                << ControlGallery::name(page).toStdString() << (dark ? " (dark)" : " (light)");
        }
    }
}

} // namespace
} // namespace corbelan::testing

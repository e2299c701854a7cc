#include "DesignTesting.h"

#include "design/SurfacePanel.h"
#include "design/Theme.h"

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

TEST(Theme, HexValuesBecomeSrgbColoursIgnoringHigherBits)
{
    const QColor accent = colorFromHex(0x2460CC);
    EXPECT_EQ(accent.red(), 36);
    EXPECT_EQ(accent.green(), 96);
    EXPECT_EQ(accent.blue(), 204);
    EXPECT_EQ(accent.alpha(), 255);
    EXPECT_EQ(colorFromHex(0x1000000), QColor(Qt::black));
    EXPECT_EQ(Theme::Color::nsDynamic(0x1000000, 0x1FFFFFF).resolved(false), QColor(Qt::black));
    EXPECT_EQ(Theme::Color::nsDynamic(0x1000000, 0x1FFFFFF).resolved(true), QColor(Qt::white));
}

struct ToneCase
{
    Tone tone;
    QRgb light;
    QRgb dark;
};

void PrintTo(const ToneCase &toneCase, std::ostream *out)
{
    *out << toneTable().toRaw(toneCase.tone).toStdString();
}

class ToneColours : public ::testing::TestWithParam<ToneCase>
{
};

TEST_P(ToneColours, FollowTheAppearanceWithTheirAlphas)
{
    const ToneCase &toneCase = GetParam();
    EXPECT_EQ(Theme::Color::tone(toneCase.tone).resolved(false), QColor(toneCase.light));
    EXPECT_EQ(Theme::Color::tone(toneCase.tone).resolved(true), QColor(toneCase.dark));

    const QColor lightFill = Theme::Color::toneFill(toneCase.tone).resolved(false);
    const QColor darkFill = Theme::Color::toneFill(toneCase.tone).resolved(true);
    EXPECT_EQ(lightFill.rgb(), QColor(toneCase.light).rgb());
    EXPECT_NEAR(lightFill.alphaF(), 0.075, 0.003);
    EXPECT_EQ(darkFill.rgb(), QColor(toneCase.dark).rgb());
    EXPECT_NEAR(darkFill.alphaF(), 0.15, 0.003);
    EXPECT_NEAR(Theme::Color::toneBorder(toneCase.tone).resolved(false).alphaF(), 0.34, 0.003);
    EXPECT_NEAR(Theme::Color::toneBorder(toneCase.tone).resolved(true).alphaF(), 0.42, 0.003);
}

INSTANTIATE_TEST_SUITE_P(DesignSystem, ToneColours,
                         ::testing::Values(ToneCase{Tone::Positive, 0x16652A, 0x67D487},
                                           ToneCase{Tone::Caution, 0x8A4A00, 0xFFB648},
                                           ToneCase{Tone::Critical, 0xB0251B, 0xFF8F84},
                                           ToneCase{Tone::Neutral, 0x4C5664, 0xC5CBD5},
                                           ToneCase{Tone::Info, 0x1A58B3, 0x82B6FF}));

TEST(Theme, CautionPanelsArePaleBlueWithACautionBorder)
{
    const SurfaceStyle &style = SurfaceStyle::standard();
    EXPECT_EQ(SurfacePanel::fillFor(Tone::Caution, style).resolved(false), QColor(0xE8EFFA));
    EXPECT_EQ(SurfacePanel::fillFor(Tone::Caution, style).resolved(true), QColor(0x152640));
    const QColor cautionBorder = SurfacePanel::borderFor(Tone::Caution, style).resolved(false);
    EXPECT_EQ(cautionBorder.rgb(), QColor(0x8A4A00).rgb());
    EXPECT_NEAR(cautionBorder.alphaF(), 0.34, 0.003);

    const QColor positiveFill = SurfacePanel::fillFor(Tone::Positive, style).resolved(false);
    EXPECT_EQ(positiveFill.rgb(), QColor(0x16652A).rgb());
    EXPECT_NEAR(positiveFill.alphaF(), 0.075, 0.003);

    EXPECT_EQ(SurfacePanel::fillFor(std::nullopt, style).resolved(false), QColor(0xF4F7FC));
    EXPECT_EQ(SurfacePanel::borderFor(std::nullopt, style).resolved(false), QColor(0xCAD6E7));
}

TEST(Theme, SeparatorAndBorderDifferOnlyInLightAppearance)
{
    EXPECT_EQ(Theme::Color::separator.resolved(false), QColor(0xCCD7E7));
    EXPECT_EQ(Theme::Color::border.resolved(false), QColor(0xCAD6E7));
    EXPECT_EQ(Theme::Color::separator.resolved(true), Theme::Color::border.resolved(true));
}

} // namespace
} // namespace corbelan::testing

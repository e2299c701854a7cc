#include "DesignTesting.h"

#include "design/ThemedLabel.h"

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

TEST(ThemedLabel, RecoloursWhenTheAppearanceSwitches)
{
    AppearanceScope light(AppearancePreference::Light);
    ThemedLabel label("Ready", Theme::Font::body(), Theme::Color::secondaryText);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0x485A73));
    Appearance::shared().setPreference(AppearancePreference::Dark);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0xB4C5DF));
}

} // namespace
} // namespace corbelan::testing

#include "design/Appearance.h"
#include "design/FixedDesktopAppearance.h"

#include <QApplication>
#include <QPalette>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

QPalette paletteWith(Qt::GlobalColor window, Qt::GlobalColor text)
{
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    return palette;
}

// Sets the application palette for one test and puts the previous one back.
class PaletteScope final
{
public:
    explicit PaletteScope(const QPalette &palette)
        : m_previous(QApplication::palette())
    {
        QApplication::setPalette(palette);
    }
    ~PaletteScope() { QApplication::setPalette(m_previous); }
    PaletteScope(const PaletteScope &) = delete;
    PaletteScope &operator=(const PaletteScope &) = delete;

private:
    QPalette m_previous;
};

TEST(Appearance, PreferenceTextsOtherThanLightAndDarkFollowTheSystem)
{
    EXPECT_EQ(appearancePreferenceFromRaw("light"), AppearancePreference::Light);
    EXPECT_EQ(appearancePreferenceFromRaw("dark"), AppearancePreference::Dark);
    for (const char *raw : {"system", "Dark", "LIGHT", "", "auto"})
        EXPECT_EQ(appearancePreferenceFromRaw(raw), AppearancePreference::System) << raw;
}

struct ResolutionCase
{
    const char *description;
    AppearancePreference preference;
    std::optional<bool> desktopPrefersDark;
    bool darkPalette;
    bool dark;
};

void PrintTo(const ResolutionCase &resolutionCase, std::ostream *out)
{
    *out << resolutionCase.description;
}

class AppearanceResolution : public ::testing::TestWithParam<ResolutionCase>
{
};

TEST_P(AppearanceResolution, DecidesLightOrDark)
{
    const ResolutionCase &resolutionCase = GetParam();
    PaletteScope palette(resolutionCase.darkPalette ? paletteWith(Qt::black, Qt::white)
                                                    : paletteWith(Qt::white, Qt::black));
    Appearance appearance(std::make_unique<FixedDesktopAppearance>(resolutionCase.desktopPrefersDark));
    appearance.setPreference(resolutionCase.preference);
    EXPECT_EQ(appearance.isDark(), resolutionCase.dark);
}

INSTANTIATE_TEST_SUITE_P(DesignSystem, AppearanceResolution,
                         ::testing::Values(ResolutionCase{"light is light on a dark desktop",
                                                          AppearancePreference::Light, true, true, false},
                                           ResolutionCase{"dark is dark on a light desktop", AppearancePreference::Dark,
                                                          false, false, true},
                                           ResolutionCase{"system follows a dark desktop setting",
                                                          AppearancePreference::System, true, false, true},
                                           ResolutionCase{"system follows a light desktop setting over a dark palette",
                                                          AppearancePreference::System, false, true, false},
                                           ResolutionCase{"without a desktop setting a dark palette decides",
                                                          AppearancePreference::System, std::nullopt, true, true},
                                           ResolutionCase{"without a desktop setting a light palette decides",
                                                          AppearancePreference::System, std::nullopt, false, false}));

TEST(Appearance, EmitsOnceForEachSwitch)
{
    auto desktop = std::make_unique<FixedDesktopAppearance>(false);
    FixedDesktopAppearance *desktopSettings = desktop.get();
    Appearance appearance(std::move(desktop));
    QSignalSpy switches(&appearance, &Appearance::darkChanged);

    desktopSettings->setPrefersDark(true);
    ASSERT_EQ(switches.size(), 1);
    EXPECT_TRUE(switches.at(0).at(0).toBool());
    appearance.setPreference(AppearancePreference::Dark);
    EXPECT_EQ(switches.size(), 1) << "already dark";
    appearance.setPreference(AppearancePreference::Light);
    ASSERT_EQ(switches.size(), 2);
    EXPECT_FALSE(switches.at(1).at(0).toBool());
    desktopSettings->setPrefersDark(false);
    EXPECT_EQ(switches.size(), 2) << "a forced appearance ignores the desktop";
}

TEST(Appearance, FollowsThePaletteWhenTheDesktopStatesNothing)
{
    PaletteScope light(paletteWith(Qt::white, Qt::black));
    Appearance appearance(std::make_unique<FixedDesktopAppearance>());
    ASSERT_FALSE(appearance.isDark());
    QSignalSpy switches(&appearance, &Appearance::darkChanged);
    QApplication::setPalette(paletteWith(Qt::black, Qt::white));
    EXPECT_TRUE(appearance.isDark());
    EXPECT_EQ(switches.size(), 1);
}

TEST(Appearance, ReducedMotionComesFromTheDesktop)
{
    auto desktop = std::make_unique<FixedDesktopAppearance>(std::nullopt, true);
    FixedDesktopAppearance *desktopSettings = desktop.get();
    Appearance appearance(std::move(desktop));
    EXPECT_TRUE(appearance.reducesMotion());
    desktopSettings->setReducesMotion(false);
    EXPECT_FALSE(appearance.reducesMotion());
}

} // namespace
} // namespace corbelan

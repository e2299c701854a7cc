/*
 * Checks a step of the area rail through its accessible text, its press callback and its painted
 * pixels. The text and press checks need no window, but the focus check needs a shown, active one,
 * because keyboard focus and its ring depend on it.
 */
#include "views/preparation/AreaRail.h"

#include "app/design/DesignTesting.h"
#include "design/Backdrop.h"

#include <QApplication>
#include <QHBoxLayout>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using AreaState = PreparationState::AreaState;

// The spoken name joins title and state, and adds "selected" only for the chosen step. The drawn
// name can be shorter: "Apps" stands for the spoken "Apps & Devices".
TEST(AreaRail, SpeaksTitleStateAndSelection)
{
    EXPECT_EQ(AreaRail::railAccessibleName(PreparationArea::Installation, AreaState::FilesFound, true),
              QStringLiteral("Installation, Files found, selected"));
    EXPECT_EQ(AreaRail::railAccessibleName(PreparationArea::Apps, AreaState::ReviewNeeded, false),
              QStringLiteral("Apps & Devices, Review needed"));
    EXPECT_EQ(AreaRail::railName(PreparationArea::Apps), QStringLiteral("Apps"));
    int pressed = 0;
    // The callback holds `pressed` by reference, so the counter is declared before the item and
    // outlives it.
    const AreaRailItem item(PreparationArea::Installation, AreaState::FilesFound, true, [&pressed] { ++pressed; });
    EXPECT_EQ(item.objectName(), QStringLiteral("prep-area-installation"));
    EXPECT_EQ(item.accessibleName(), QStringLiteral("Installation, Files found, selected"));
    const_cast<AreaRailItem &>(item).activate();
    EXPECT_EQ(pressed, 1);
    EXPECT_GE(item.sizeHint().height(), 36);
}

// The step with the keyboard focus and the chosen step look different: the focus ring runs inside
// the frame, so only the chosen step has the accent outline, in both appearances.
TEST(AreaRail, TheFocusedStepDoesNotLookChosen)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // Set before the window is built and, being declared first, restored only after the window
        // and its steps are gone.
        testing::AppearanceScope scope(dark ? AppearancePreference::Dark : AppearancePreference::Light);
        Backdrop window;
        auto *layout = new QHBoxLayout(&window);
        const auto step = [&](bool chosen) {
            // The window is the parent and deletes the steps at the end of each pass.
            auto *item = new AreaRailItem(
                PreparationArea::Storage, AreaState::ReviewNeeded, chosen, [] {}, &window);
            // `plain` and `focused` share area, state and size, so a difference between their
            // images comes from focus and not from dimensions.
            item->setFixedSize(item->sizeHint().width() + 24, item->sizeHint().height());
            layout->addWidget(item);
            return item;
        };
        AreaRailItem *plain = step(false);
        AreaRailItem *chosen = step(true);
        AreaRailItem *focused = step(false);
        window.show();
        QApplication::setActiveWindow(&window);
        focused->setFocus(Qt::TabFocusReason);
        // Without real focus the later comparisons would say nothing about the ring, so the test
        // stops here.
        ASSERT_TRUE(focused->hasFocus());

        // The outline, half way down the leading edge.
        const auto outline = [](AreaRailItem *item) { return testing::rendered(*item).pixel(0, item->height() / 2); };
        EXPECT_NE(outline(chosen), outline(plain));
        EXPECT_EQ(outline(focused), outline(plain));
        // Compares the whole images, since the ring lies inside the frame and the edge pixel can't
        // reveal it.
        EXPECT_NE(testing::rendered(*focused), testing::rendered(*plain)) << "the focus shows";
    }
}

} // namespace
} // namespace corbelan

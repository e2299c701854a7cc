#include "app/design/ControlGallery.h"
#include "screenshots/Screenshots.h"

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

// Every control, glyph and block of the design system, light and dark:
// gallery-{controls,glyphs,blocks}-<appearance>.png.
TEST(ControlGallery, EveryPageInBothAppearances)
{
    for (const ControlGallery::Page page :
         {ControlGallery::Page::Controls, ControlGallery::Page::Glyphs, ControlGallery::Page::Blocks}) {
        for (const bool dark : {false, true})
            keepScreenshot(ControlGallery::drawn(page, dark),
                           inAppearance(QStringLiteral("gallery-") + ControlGallery::name(page), dark));
    }
}

} // namespace
} // namespace corbelan::testing

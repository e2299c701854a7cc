#include "app/design/DesignTesting.h"
#include "app/views/library/SavedMacProgram.h"
#include "screenshots/Screenshots.h"
#include "views/library/MacLibraryPresenter.h"
#include "views/library/MacLibrarySheet.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

// The window dimmed with the sheet over its top, as a sheet shows on a Mac.
QImage sheetOverWindow(QWidget &window, QWidget &sheet, bool dark)
{
    QImage image = rendered(window);
    const QImage sheetImage = rendered(sheet);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(0, 0, 0, dark ? 90 : 40));
    painter.drawImage((image.width() - sheetImage.width()) / 2, 28, sheetImage);
    painter.end();
    return image;
}

// The My Macs sheet over the main window, as the overview's My Macs button opens it:
// my-macs-sheet-{light,dark}.png.
TEST(MyMacs, SheetOverTheMainWindow)
{
    for (const bool dark : {false, true}) {
        SavedMacProgram program(dark);
        program.showLibrary();
        auto *presenter = program.window()->findChild<MacLibraryPresenter *>(QStringLiteral("library-presenter"));
        ASSERT_TRUE(presenter && presenter->sheet());
        keepScreenshot(sheetOverWindow(*program.window(), *presenter->sheet(), dark),
                       inAppearance(QStringLiteral("my-macs-sheet"), dark));
    }
}

// The sheet over the Health section: my-macs-over-health-{light,dark}.png.
TEST(MyMacs, SheetOverHealth)
{
    for (const bool dark : {false, true}) {
        SavedMacProgram program(dark);
        HealthView *health = program.showHealth();
        ASSERT_NE(health, nullptr);
        program.showLibrary();
        ASSERT_NE(health->macLibrarySheet(), nullptr);
        keepScreenshot(sheetOverWindow(*program.window(), *health->macLibrarySheet(), dark),
                       inAppearance(QStringLiteral("my-macs-over-health"), dark));
    }
}

} // namespace
} // namespace corbelan::testing

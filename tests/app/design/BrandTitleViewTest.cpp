#include "DesignTesting.h"

#include "design/BrandTitleView.h"

#include <QAccessible>
#include <QMainWindow>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

TEST(BrandTitleView, IsOneElementNamedTessary)
{
    BrandTitleView brand(38);
    EXPECT_EQ(brand.objectName(), QStringLiteral("tessary-toolbar-brand"));
    EXPECT_EQ(brand.sizeHint(), QSize(124, 38));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&brand);
    EXPECT_EQ(accessible->role(), QAccessible::Grouping);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Tessary"));
    EXPECT_EQ(accessible->childCount(), 0);
}

TEST(BrandTitleView, IsAtLeastTwentyEightHighWhenTheWindowHasNoTitleBarArea)
{
    QMainWindow window;
    BrandTitleView *brand = BrandTitleView::install(window);
    EXPECT_EQ(brand->height(), 28);
    EXPECT_EQ(window.menuBar()->cornerWidget(Qt::TopRightCorner), brand);
}

TEST(BrandTitleView, WithoutTheMarkTheNameStaysInItsPlace)
{
    AppearanceScope light(AppearancePreference::Light);
    BrandStyle missingMark = BrandStyle::standard();
    missingMark.markResource = QStringLiteral(":/design/no-such-image.svg");
    BrandTitleView plain(38, nullptr, missingMark);
    BrandTitleView marked(38);
    plain.show();
    marked.show();
    const QImage withoutMark = rendered(plain);
    const QImage withMark = rendered(marked);

    const auto inked = [](const QImage &image, int fromX, int toX) {
        const QColor background = image.pixelColor(image.width() - 1, 0);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = fromX; x < toX; ++x) {
                if (image.pixelColor(x, y) != background)
                    return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(inked(withMark, 0, 28));
    EXPECT_FALSE(inked(withoutMark, 0, 33));
    EXPECT_TRUE(inked(withoutMark, 33, 124));
    for (int y = 0; y < withMark.height(); ++y) {
        for (int x = 33; x < 124; ++x)
            ASSERT_EQ(withMark.pixel(x, y), withoutMark.pixel(x, y)) << "the name is drawn the same either way";
    }
}

} // namespace
} // namespace corbelan::testing

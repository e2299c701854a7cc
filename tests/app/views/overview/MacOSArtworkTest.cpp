#include "views/overview/MacOSArtwork.h"

#include "CaseName.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

const QSizeF kTile(120, 44);

struct PaintingCase
{
    const char *name;
    const char *release;
    QRgb sky;
    int layers;
};

void PrintTo(const PaintingCase &paintingCase, std::ostream *out)
{
    *out << paintingCase.name;
}

class ReleasePainting : public ::testing::TestWithParam<PaintingCase>
{
};

TEST_P(ReleasePainting, IsChosenByTheExactNameAndStartsWithTheSky)
{
    const PaintingCase &paintingCase = GetParam();
    const QList<MacOSArtwork::Layer> layers = MacOSArtwork::layers(QString::fromUtf8(paintingCase.release), kTile);
    ASSERT_EQ(layers.size(), paintingCase.layers);
    EXPECT_EQ(layers.first().color.rgb(), paintingCase.sky | 0xFF000000u);
    EXPECT_EQ(layers.first().path.boundingRect(), QRectF(QPointF(0, 0), kTile));
    for (const MacOSArtwork::Layer &layer : layers)
        EXPECT_TRUE(QRectF(QPointF(0, 0), kTile).adjusted(-1, -1, 1, 1).contains(layer.path.boundingRect()));
}

INSTANTIATE_TEST_SUITE_P(
    Overview, ReleasePainting,
    ::testing::Values(PaintingCase{"catalina", "Catalina", 0x34507F, 3}, PaintingCase{"bigSur", "Big Sur", 0xF2B880, 3},
                      PaintingCase{"monterey", "Monterey", 0xA493D6, 3},
                      PaintingCase{"ventura", "Ventura", 0xF6C177, 4}, PaintingCase{"sonoma", "Sonoma", 0xD3E5C3, 4},
                      PaintingCase{"sequoia", "Sequoia", 0xE9D6B4, 3}, PaintingCase{"tahoe", "Tahoe", 0xC3E2F3, 4},
                      PaintingCase{"goldenGate", "Golden Gate", 0xF4CDAE, 4},
                      PaintingCase{"otherName", "Mojave", 0xD5DBE3, 3},
                      PaintingCase{"lowerCaseIsAnotherName", "sonoma", 0xD5DBE3, 3}),
    CaseName());

TEST(ReleasePainting, TheSunStaysRoundOnAWideTile)
{
    const QRectF sun = MacOSArtwork::layers(QStringLiteral("Ventura"), QSizeF(300, 50)).at(1).path.boundingRect();
    EXPECT_DOUBLE_EQ(sun.width(), 19);
    EXPECT_DOUBLE_EQ(sun.height(), 19);
    EXPECT_DOUBLE_EQ(sun.left(), 168);
    EXPECT_DOUBLE_EQ(sun.top(), 9);
}

} // namespace
} // namespace corbelan

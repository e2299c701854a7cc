#include "design/Spinner.h"

#include "design/Appearance.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

TEST(Spinner, TurnsWhileShownAndAgainAfterReuse)
{
    Spinner spinner;
    IndeterminateProgress bar;
    for (int round = 0; round < 2; ++round) {
        spinner.show();
        bar.show();
        EXPECT_TRUE(spinner.isAnimating()) << "round " << round;
        EXPECT_TRUE(bar.isAnimating()) << "round " << round;
        spinner.hide();
        bar.hide();
        EXPECT_FALSE(spinner.isAnimating());
        EXPECT_FALSE(bar.isAnimating());
    }
}

// Both progress bars paint through one track painter: the bar covers its stretch of the track and
// no more, clipped at the track's ends.
TEST(Spinner, ProgressTrackPaintsItsBarWhereAsked)
{
    const IndeterminateProgressStyle &style = IndeterminateProgressStyle::standard();
    const QColor bar = Appearance::shared().resolve(style.barColor);
    const QColor track = Appearance::shared().resolve(style.trackColor);
    ASSERT_NE(bar, track);
    struct Case
    {
        qreal start;
        qreal length;
        int barAt;
        int trackAt;
    };
    for (const Case &c : {Case{0, 0.5, 50, 150}, Case{-0.25, 0.5, 10, 100}, Case{0.75, 0.5, 190, 100}}) {
        SCOPED_TRACE(c.start);
        QImage image(200, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintProgressTrack(painter, image.rect(), style, c.start, c.length);
        painter.end();
        const int middle = image.height() / 2;
        EXPECT_EQ(image.pixelColor(c.barAt, middle).rgb(), bar.rgb());
        EXPECT_EQ(image.pixelColor(c.trackAt, middle).rgb(), track.rgb());
        EXPECT_EQ(image.pixelColor(c.barAt, 0).alpha(), 0) << "nothing above the track";
    }
}

} // namespace
} // namespace corbelan

#include "views/common/WrappingRowLayout.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

class Box final : public QWidget
{
public:
    Box(int width, int height, QWidget *parent)
        : QWidget(parent)
        , m_size(width, height)
    {
    }
    [[nodiscard]] QSize sizeHint() const override { return m_size; }
    [[nodiscard]] QSize minimumSizeHint() const override { return m_size; }

private:
    QSize m_size;
};

// Items keep their preferred size and move to the next line where they would not fit; the row
// asks only for its widest item's width.
TEST(WrappingRowLayout, StartsANewLineWhereTheNextItemWouldNotFit)
{
    QWidget holder;
    auto *layout = new WrappingRowLayout(8, 4, &holder);
    const QList<Box *> boxes = {new Box(100, 20, &holder), new Box(60, 30, &holder), new Box(120, 20, &holder)};
    for (Box *box : boxes)
        layout->addWidget(box);

    EXPECT_EQ(layout->sizeHint(), QSize(100 + 8 + 60 + 8 + 120, 30));
    EXPECT_EQ(layout->minimumSize(), QSize(120, 30));
    EXPECT_EQ(layout->heightForWidth(296), 30);
    EXPECT_EQ(layout->heightForWidth(295), 30 + 4 + 20);
    EXPECT_EQ(layout->heightForWidth(119), 20 + 4 + 30 + 4 + 20);

    layout->setGeometry(QRect(0, 0, 200, layout->heightForWidth(200)));
    EXPECT_EQ(boxes[0]->geometry(), QRect(0, 5, 100, 20));
    EXPECT_EQ(boxes[1]->geometry(), QRect(108, 0, 60, 30));
    EXPECT_EQ(boxes[2]->geometry(), QRect(0, 34, 120, 20));

    // A hidden item takes no room.
    boxes[1]->hide();
    EXPECT_EQ(layout->heightForWidth(230), 20);
}

} // namespace
} // namespace corbelan

/*
 * Checks that a topic row recolours its labels when it is selected and gets exactly its earlier
 * colours back when deselected.
 */
#include "views/troubleshooting/TopicRow.h"

#include "design/ThemedLabel.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

// Collects the label colours in child order, so two lists taken from one row can be compared
// position by position. Selecting must turn two of the three to the selected colour; the dimmed
// note keeps out of that count.
QList<DynamicColor> textColors(const TopicRow &row)
{
    QList<DynamicColor> colors;
    for (const ThemedLabel *label : row.findChildren<ThemedLabel *>())
        colors.append(label->color());
    return colors;
}

// Rows are built unselected and marked when their topic opens; the text follows the fill.
TEST(TopicRow, SelectingRecoloursTheTextAndDeselectingRestoresIt)
{
    const TopicRowStyle &style = TopicRowStyle::standard();
    TopicRow row(QStringLiteral("Wi-Fi"), TopicRow::Note::ModelNote, QStringLiteral("topic-"), [] {});
    const QList<DynamicColor> unselected = textColors(row);
    ASSERT_EQ(unselected.size(), 3) << "title, note and chevron";
    EXPECT_EQ(unselected.count(style.selectedText), 0);

    row.setSelected(true);
    EXPECT_EQ(row.findChild<ThemedLabel *>()->color(), style.selectedText);
    EXPECT_EQ(textColors(row).count(style.selectedText), 2) << "title and chevron; the note is dimmed";

    row.setSelected(false);
    EXPECT_EQ(textColors(row), unselected);
}

} // namespace
} // namespace corbelan

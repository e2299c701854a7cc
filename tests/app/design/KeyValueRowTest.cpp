#include "design/KeyValueRow.h"
#include "design/ThemedLabel.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

TEST(KeyValueRow, ValuesLineUpWhateverTheKeyLength)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *shortKey = new KeyValueRow("Model", "MacBookPro11,5", KeyValueRow::Text::Monospaced,
                                     QStringLiteral("overview-model"), &window);
    auto *longKey = new KeyValueRow("Startup volume free space after the installer is copied", "212 GB",
                                    KeyValueRow::Text::Plain, std::nullopt, &window);
    layout->addWidget(shortKey);
    layout->addWidget(longKey);
    window.resize(600, window.heightForWidth(600));
    window.show();

    EXPECT_EQ(shortKey->keyLabel()->width(), 150);
    EXPECT_EQ(longKey->keyLabel()->width(), 150);
    EXPECT_EQ(shortKey->valueLabel()->x(), 162) << "150 for the key and 12 between";
    EXPECT_EQ(longKey->valueLabel()->x(), 162);
    EXPECT_GT(longKey->keyLabel()->height(), 2 * shortKey->keyLabel()->height() - 4) << "the long key wraps";
}

TEST(KeyValueRow, ValueIsSelectableAndCarriesTheIdentifier)
{
    KeyValueRow named("Serial", "C02XXXXXXXXX", KeyValueRow::Text::Monospaced, QStringLiteral("overview-serial"));
    EXPECT_EQ(named.valueLabel()->objectName(), QStringLiteral("overview-serial"));
    EXPECT_TRUE(named.valueLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(named.valueLabel()->font(), Theme::Font::mono());

    KeyValueRow unnamed("Memory", "16 GB memory");
    EXPECT_TRUE(unnamed.valueLabel()->objectName().isEmpty());
    EXPECT_EQ(unnamed.valueLabel()->font(), Theme::Font::body());
}

} // namespace
} // namespace corbelan

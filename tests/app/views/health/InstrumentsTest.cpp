/*
 * Checks the widgets that show health readings: dial, reading row, unavailable notice, disclosure
 * and panel. Most tests build a widget from its content and read back the text, colour or
 * accessible name it derived, without showing it. The dial's colour test and the disclosure test
 * lay the widget out on screen first, because they look at painted pixels and send a mouse click.
 * Expected colours come either from the theme or as literal light and dark values where the exact
 * shade matters.
 */
#include "app/design/DesignTesting.h"
#include "design/InteractiveControl.h"
#include "design/QuietButton.h"
#include "design/ThemedLabel.h"
#include "views/health/instruments/DialGauge.h"
#include "views/health/instruments/Instrument.h"
#include "views/health/instruments/InstrumentPanel.h"
#include "views/health/instruments/ReadingRow.h"
#include "views/health/instruments/UnavailableReading.h"
#include "views/health/instruments/WhyDisclosure.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

// Only the fraction, shown value and tone vary. The spoken value stays "12 percent" whatever
// number is passed, so tests of the accessible name must use 12 to make sense.
DialGauge::Content dial(std::optional<double> fraction, const QString &value, Tone tone = Tone::Neutral)
{
    return {QStringLiteral("CPU"),
            fraction,
            value,
            QStringLiteral("%"),
            QStringLiteral("Light load"),
            tone,
            QStringLiteral("health-dial-cpu"),
            QStringLiteral("12 percent"),
            std::nullopt};
}

TEST(InstrumentStyle, StrokeColourPerTone)
{
    // Critical shares the theme's tone colour, but caution has an orange of its own for strokes.
    // The remaining tones all draw in the accent colour, so a good reading does not turn the arc
    // green.
    EXPECT_EQ(Instrument::stroke(Tone::Critical), Theme::Color::tone(Tone::Critical));
    EXPECT_EQ(Instrument::stroke(Tone::Caution), Instrument::caution);
    for (const Tone tone : {Tone::Positive, Tone::Neutral, Tone::Info})
        EXPECT_EQ(Instrument::stroke(tone), Theme::Color::accent);
    // resolved(false) is the light variant and resolved(true) the dark one.
    EXPECT_EQ(Instrument::caution.resolved(false), QColor(0xD0, 0x7A, 0x00));
    EXPECT_EQ(Instrument::caution.resolved(true), QColor(0xFF, 0xB6, 0x48));
}

TEST(DialGaugeView, NumberPlaceholderOnlyWithoutFractionAndValue)
{
    // The dash needs both to be absent. A value without a fraction is shown as it is, and a
    // fraction with an empty value leaves the number blank, since the arc already says something.
    EXPECT_EQ(DialGauge(dial(std::nullopt, QString())).displayedValue(), QStringLiteral("—"));
    EXPECT_EQ(DialGauge(dial(std::nullopt, QStringLiteral("42"))).displayedValue(), QStringLiteral("42"));
    EXPECT_EQ(DialGauge(dial(0.3, QString())).displayedValue(), QString());
}

TEST(DialGaugeView, CaptionColourFollowsTheDesignSystemTone)
{
    // The caption takes the darker caution tone, not the instrument's orange.
    EXPECT_EQ(DialGauge(dial(0.9, "90", Tone::Caution)).captionColor().resolved(false), QColor(0x8A, 0x4A, 0x00));
    // Positive colours the caption although it leaves the arc in the accent colour. Neutral and
    // Info fall back to secondary text.
    EXPECT_EQ(DialGauge(dial(0.9, "90", Tone::Positive)).captionColor(), Theme::Color::tone(Tone::Positive));
    for (const Tone tone : {Tone::Neutral, Tone::Info})
        EXPECT_EQ(DialGauge(dial(0.9, "90", tone)).captionColor(), Theme::Color::secondaryText);
}

TEST(DialGaugeView, DefaultSizeAndTwoLineCaption)
{
    DialGauge::Content content = dial(0.5, "50");
    // Sixty words cannot fit two lines at this width, so the text must be cut, with U+2026 closing
    // the second line.
    content.caption = QString("word ").repeated(60).trimmed();
    DialGauge gauge(content);
    EXPECT_EQ(gauge.dialSize(), 128);
    // The widget is wider than its dial: 168 - 128 = 40 points more.
    EXPECT_EQ(gauge.sizeHint().width(), 168);
    const QStringList lines = gauge.captionLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
}

TEST(DialGaugeView, OneAccessibleElementNamedTitleAndValue)
{
    DialGauge gauge(dial(0.12, "12"));
    EXPECT_EQ(gauge.objectName(), QStringLiteral("health-dial-cpu"));
    // The name joins the title and the spoken value, not the displayed "12". Having no children
    // keeps a screen reader from stopping at the number, unit and caption one by one.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&gauge);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("CPU, 12 percent"));
    EXPECT_EQ(accessible->childCount(), 0);
}

TEST(DialGaugeView, DrawsTheArcInTheCautionColour)
{
    // Light is set before the gauge is drawn, because the expected pixel is the light caution
    // orange and the dark one differs.
    testing::AppearanceScope light(AppearancePreference::Light);
    // A fraction of 1.0 makes sure that the arc covers the top, where the pixel is read.
    DialGauge gauge(dial(1.0, "100", Tone::Caution));
    testing::showLaidOut(gauge);
    const QImage image = testing::rendered(gauge);
    // Straight above the centre, in the middle of the 9-point line.
    const int x = gauge.width() / 2;
    // A 9-point line along the upper edge covers y = 0 to 9, so row 4 is its middle, away from the
    // blended edges. The tolerance of 6 allows for small rendering differences.
    EXPECT_TRUE(testing::colorNear(image.pixelColor(x, 4), QColor(0xD0, 0x7A, 0x00), 6));
}

TEST(ReadingRowView, OnlyCautionAndCriticalColourTheValue)
{
    // Positive belongs with the plain ones here, unlike in the dial's caption: a row of good
    // values stays in the text colour and only trouble stands out.
    const struct
    {
        Tone tone;
        DynamicColor expected;
    } cases[] = {{Tone::Neutral, Theme::Color::text},
                 {Tone::Positive, Theme::Color::text},
                 {Tone::Info, Theme::Color::text},
                 {Tone::Caution, Theme::Color::tone(Tone::Caution)},
                 {Tone::Critical, Theme::Color::tone(Tone::Critical)}};
    for (const auto &row : cases) {
        ReadingRow reading({QStringLiteral("Speed limit"), QStringLiteral("99%"), row.tone, std::nullopt});
        // The tone is printed as a number to tell which row failed.
        EXPECT_EQ(reading.valueColor(), row.expected) << int(row.tone);
    }
}

TEST(ReadingRowView, ReadAsOneElement)
{
    ReadingRow plain({QStringLiteral("Swap"), QStringLiteral("None"), Tone::Neutral, std::nullopt});
    EXPECT_EQ(plain.accessibleName(), QStringLiteral("Swap, None"));
    // The detail is the last field of the content but is read before the value, so the value
    // closes the sentence.
    ReadingRow detailed(
        {QStringLiteral("Speed limit"), QStringLiteral("99%"), Tone::Caution, QStringLiteral("Below full speed")});
    EXPECT_EQ(detailed.accessibleName(), QStringLiteral("Speed limit, Below full speed, 99%"));
}

TEST(UnavailableReadingView, IdentifierIsEmptyWithoutOne)
{
    UnavailableReading without(QStringLiteral("No fans"), QStringLiteral("Cooled without fans."));
    EXPECT_TRUE(without.objectName().isEmpty());
    EXPECT_EQ(without.accessibleName(), QStringLiteral("No fans, Cooled without fans."));
    // The identifier becomes the object name as it is, also when the explanation is empty.
    UnavailableReading with(QStringLiteral("No fans"), QString(), QStringLiteral("health-no-fans"));
    EXPECT_EQ(with.objectName(), QStringLiteral("health-no-fans"));
}

TEST(WhyDisclosureView, OpensWithTheLevelNameBeforeTheText)
{
    // The level's name comes first, as a sentence of its own, so the severity is not carried by
    // colour alone. Without a level the text stays unchanged.
    EXPECT_EQ(WhyDisclosure::explanation(QStringLiteral("Fans run fast."), HealthLevel::Investigate),
              QStringLiteral("Worth a look. Fans run fast."));
    EXPECT_EQ(WhyDisclosure::explanation(QStringLiteral("Fans run fast."), std::nullopt),
              QStringLiteral("Fans run fast."));

    WhyDisclosure why(QStringLiteral("Fans run fast."), HealthLevel::Urgent, QStringLiteral("why-fans"));
    // Laid out and shown first, since the click needs a button with a size and the label can only
    // be visible inside a visible parent.
    testing::showLaidOut(why);
    // The identifier goes to the inner button and not to the disclosure itself, so the button is
    // found by it. The assertion below stops the test before a null button is used.
    InteractiveControl *button = why.findChild<InteractiveControl *>(QStringLiteral("why-fans"));
    ASSERT_NE(button, nullptr);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
    EXPECT_FALSE(why.isOpen());
    // The state is exposed as the accessible value and read through the same interface before and
    // after the click, so it must be worked out on each query.
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("Collapsed"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(why.isOpen());
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("Expanded"));
    const auto labels = why.findChildren<QLabel *>();
    // The explanation must be the only label in the tree, or first() could pick another one.
    ASSERT_EQ(labels.size(), 1);
    EXPECT_TRUE(labels.first()->isVisible());
    EXPECT_EQ(labels.first()->text(), QStringLiteral("Urgent. Fans run fast."));
}

TEST(InstrumentPanelView, UpperCasedHeadingAndReplaceableAccessory)
{
    InstrumentPanel panel(QStringLiteral("Most active now"), QStringLiteral("health-processes"));
    EXPECT_EQ(panel.objectName(), QStringLiteral("health-processes"));
    // The label holds the capitals in its text, not just in how it is painted, so lookups by text
    // must use the upper-cased form.
    EXPECT_EQ(panel.titleLabel()->text(), QStringLiteral("MOST ACTIVE NOW"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(panel.titleLabel())->role(), QAccessible::Heading);
    EXPECT_EQ(panel.accessory(), nullptr);
    auto *first = new QuietButton(QStringLiteral("A"), std::nullopt, [] {});
    panel.setAccessory(first);
    EXPECT_EQ(panel.accessory(), first);
    // Passing null empties the slot, and accessory() reports null again as it did before the first
    // call.
    panel.setAccessory(nullptr);
    EXPECT_EQ(panel.accessory(), nullptr);
}

} // namespace
} // namespace corbelan

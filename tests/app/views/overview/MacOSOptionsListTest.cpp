/*
 * Checks how a list of macOS releases divides its entries: those flagged `earlier` become rows
 * behind a disclosure, the rest tiles on a map. A parameterised suite builds lists from small
 * option sets and reads whether showing them opens the disclosure. The plain tests then drive the
 * live widgets, finding them by object names such as "earlier-versions" or "option-" plus the
 * release name. A pick travels back through the callback given to the constructor, and a new
 * selection goes in through `setOptions`.
 */
#include "views/overview/MacOSOptionsList.h"

#include "CaseName.h"
#include "views/overview/MacOSMap.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

// The label is the same for each entry, which is why a row's accessible name can be checked as
// "macOS Big Sur, Label".
MacOSOption option(double major, const QString &name, const QString &route, bool installed, bool earlier)
{
    MacOSOption entry;
    entry.major = major;
    entry.name = name;
    entry.route = route;
    entry.label = QStringLiteral("Label");
    entry.installed = installed;
    entry.earlier = earlier;
    return entry;
}

struct OpeningCase
{
    const char *name;
    QList<MacOSOption> options;
    std::optional<double> selected;
    bool opens;
};

// GoogleTest finds this by argument-dependent lookup and prints the name of a failing case instead
// of the raw bytes of the struct.
void PrintTo(const OpeningCase &openingCase, std::ostream *out)
{
    *out << openingCase.name;
}

class EarlierVersionsOpening : public ::testing::TestWithParam<OpeningCase>
{
};

TEST_P(EarlierVersionsOpening, DecidedWhenTheListIsShown)
{
    const OpeningCase &openingCase = GetParam();
    MacOSOptionsList list(openingCase.options, openingCase.selected, [](double) {});
    // Still closed here, whatever the case expects: showing the list is what opens it.
    EXPECT_FALSE(list.showsEarlier());
    list.show();
    EXPECT_EQ(list.showsEarlier(), openingCase.opens);
}

// Two situations open the list: the selected release is itself an earlier one, or the installed
// release has a patcher route and an earlier one has a route other than "none". Mojave with route
// "none" therefore leaves it closed, and so does an Apple-route Mac on 13 that selects 14,
// although Monterey is available to it.
INSTANTIATE_TEST_SUITE_P(
    Overview, EarlierVersionsOpening,
    ::testing::Values(
        OpeningCase{"targetIsEarlier",
                    {option(12, "Monterey", "apple", false, true), option(13, "Ventura", "apple", true, false)},
                    12,
                    true},
        OpeningCase{"patchedMacWithEarlierAppleRelease",
                    {option(11, "Big Sur", "apple", false, true), option(12, "Monterey", "oclp-stable", true, false)},
                    12,
                    true},
        OpeningCase{
            "patchedMacWithEarlierPatcherRelease",
            {option(12, "Monterey", "oclp-prerelease", false, true), option(13, "Ventura", "oclp-stable", true, false)},
            std::nullopt,
            true},
        OpeningCase{"patchedMacWithOnlyUnavailableEarlierReleases",
                    {option(10.14, "Mojave", "none", false, true), option(12, "Monterey", "oclp-stable", true, false)},
                    12,
                    false},
        OpeningCase{"appleMacStaysClosed",
                    {option(12, "Monterey", "apple", false, true), option(13, "Ventura", "apple", true, false),
                     option(14, "Sonoma", "apple", false, false)},
                    14,
                    false}),
    CaseName());

TEST(MacOSOptionsList, WithoutEarlierReleasesThereIsNoDisclosure)
{
    MacOSOptionsList list({option(13, "Ventura", "apple", true, false), option(14, "Sonoma", "apple", false, false)},
                          13, [](double) {});
    list.show();
    QWidget *disclosure = list.findChild<QWidget *>(QStringLiteral("earlier-versions"));
    // The disclosure exists but stays hidden, so finding it is not enough to tell that there are
    // earlier releases.
    ASSERT_NE(disclosure, nullptr);
    EXPECT_FALSE(disclosure->isVisible());
    EXPECT_EQ(list.map()->options().size(), 2);
}

TEST(MacOSOptionsList, EarlierReleasesAreRowsAndTheRestTiles)
{
    // Declared before the list because the callback keeps a reference to it, so it must outlive
    // the list.
    std::optional<double> chosen;
    MacOSOptionsList list({option(10.15, "Catalina", "apple", false, true), option(11, "Big Sur", "none", false, true),
                           option(12, "Monterey", "apple", true, false)},
                          12, [&chosen](double major) { chosen = major; });
    list.resize(700, list.sizeHint().height());
    list.show();
    EXPECT_EQ(list.map()->options().size(), 1);
    // While the disclosure is closed the row is not merely hidden, it has not been created.
    EXPECT_EQ(list.findChild<QWidget *>(QStringLiteral("option-Catalina")), nullptr);

    QWidget *disclosure = list.findChild<QWidget *>(QStringLiteral("earlier-versions"));
    ASSERT_TRUE(disclosure && disclosure->isVisible());
    QTest::mouseClick(disclosure, Qt::LeftButton, {}, disclosure->rect().center());
    ASSERT_TRUE(list.showsEarlier());

    // A release name with a space stays as it is in the identifier.
    QWidget *row = list.findChild<QWidget *>(QStringLiteral("option-Big Sur"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->accessibleName(), "macOS Big Sur, Label");
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    // Big Sur has the route "none" and can still be picked.
    EXPECT_EQ(chosen, 11);
    EXPECT_TRUE(list.showsEarlier());
}

TEST(MacOSOptionsList, NewOptionsKeepTheEarlierVersionsOpenAndMarkTheSelectedRow)
{
    const QList<MacOSOption> options{option(10.15, "Catalina", "apple", false, true),
                                     option(12, "Monterey", "apple", true, false)};
    MacOSOptionsList list(options, 12, [](double) {});
    list.show();
    QWidget *disclosure = list.findChild<QWidget *>(QStringLiteral("earlier-versions"));
    // The selected 12 is not an earlier release and is installed by Apple's route, so the list
    // starts closed and this click opens it.
    QTest::mouseClick(disclosure, Qt::LeftButton, {}, disclosure->rect().center());

    list.setOptions(options, 10.15);

    EXPECT_TRUE(list.showsEarlier());
    // Looked up after `setOptions`, so the check holds even if the rows were rebuilt.
    QWidget *row = list.findChild<QWidget *>(QStringLiteral("option-Catalina"));
    ASSERT_NE(row, nullptr);
    QAccessibleInterface *described = QAccessible::queryAccessibleInterface(row);
    EXPECT_TRUE(described->state().selected);
    EXPECT_EQ(described->text(QAccessible::Value), "Selected");
}

} // namespace
} // namespace corbelan

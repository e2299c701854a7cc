#include "views/overview/MacOSMap.h"

#include "CaseName.h"
#include "views/overview/MacOSBand.h"
#include "views/overview/MacOSOptionStatus.h"

#include <QAccessible>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

MacOSOption option(double major, const QString &name, const QString &route, bool installed = false,
                   bool earlier = false)
{
    MacOSOption entry;
    entry.major = major;
    entry.name = name;
    entry.route = route;
    entry.label = QStringLiteral("label of ") + name;
    entry.installed = installed;
    entry.earlier = earlier;
    return entry;
}

QStringList bandHeaders(const QList<MacOSBandGroup> &groups)
{
    QStringList headers;
    for (const MacOSBandGroup &group : groups)
        headers.append(headerText(group.band, group.options.size() == 1));
    return headers;
}

// Two apple releases, then three through the patcher: five tiles in two bands.
QList<MacOSOption> fiveInTwoBands()
{
    return {option(12, "Monterey", "apple", true), option(13, "Ventura", "apple"), option(14, "Sonoma", "oclp-stable"),
            option(15, "Sequoia", "oclp-stable"), option(26, "Tahoe", "oclp-prerelease")};
}

TEST(MacOSBands, SameBandApartMakesSeparateGroups)
{
    const QList<MacOSBandGroup> groups = bandGroups(
        {option(13, "Ventura", "apple"), option(14, "Sonoma", "oclp-stable"), option(15, "Sequoia", "apple")});

    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(bandHeaders(groups), (QStringList{"APPLE", "OPENCORE", "APPLE"}));
}

TEST(MacOSBands, RoutesMapExactlyAndAdjacentTilesShareAGroup)
{
    const QList<MacOSBandGroup> groups = bandGroups({
        option(12, "Monterey", "apple"),
        option(13, "Ventura", "apple"),
        option(14, "Sonoma", "oclp-stable"),
        option(15, "Sequoia", "oclp-prerelease"),
        option(26, "Tahoe", "none"),
        option(27, "Next", "Apple"),
        option(28, "Later", ""),
    });

    ASSERT_EQ(groups.size(), 4);
    EXPECT_EQ(groups.at(0).options.size(), 2);
    EXPECT_EQ(groups.at(1).options.size(), 2);
    // A route spelled differently is unknown, like an empty one: both join the last group.
    EXPECT_EQ(groups.at(3).options.size(), 2);
    EXPECT_EQ(bandHeaders(groups),
              (QStringList{"SUPPORTED BY APPLE", "WITH OPENCORE LEGACY PATCHER", "NOT AVAILABLE", "UNCONFIRMED"}));
    EXPECT_TRUE(bandGroups({}).isEmpty());
}

struct LayoutCase
{
    const char *name;
    int width;
    int options;
    int groups;
    MacOSMap::Layout expected;
};

void PrintTo(const LayoutCase &layoutCase, std::ostream *out)
{
    *out << layoutCase.name;
}

class MacOSMapTileWidth : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(MacOSMapTileWidth, FollowsTheAvailableWidth)
{
    const LayoutCase &layoutCase = GetParam();
    EXPECT_EQ(MacOSMap::layout(layoutCase.width, layoutCase.options, layoutCase.groups), layoutCase.expected);
}

INSTANTIATE_TEST_SUITE_P(Overview, MacOSMapTileWidth,
                         ::testing::Values(
                             // Gaps 10 + 3 × 6 = 28; floor(972 / 5) = 194, capped at 150.
                             LayoutCase{"wideRowIsFixedAndCapped", 1000, 5, 2, {150, false}},
                             // floor(372 / 5) = 74, below 76: the row scrolls with 84-wide tiles.
                             LayoutCase{"narrowRowScrolls", 400, 5, 2, {84, true}},
                             // floor((420 - 28) / 5) = 78.
                             LayoutCase{"justWideEnough", 420, 5, 2, {78, false}},
                             // floor((408 - 28) / 5) = 76, the smallest fixed tile.
                             LayoutCase{"smallestFixedTile", 408, 5, 2, {76, false}},
                             // Without options the width is divided by one.
                             LayoutCase{"noOptions", 600, 0, 0, {150, false}},
                             // Three tiles in three bands: gaps 2 × 10; floor(280 / 3) = 93.
                             LayoutCase{"oneTilePerBand", 300, 3, 3, {93, false}}),
                         CaseName());

TEST(MacOSMapWidget, WideMapShowsFixedTilesAndNarrowMapScrolls)
{
    MacOSMap map(fiveInTwoBands(), std::nullopt, [](double) {});
    map.resize(1000, map.height());
    map.show();
    QWidget *tile = map.findChild<QWidget *>(QStringLiteral("option-Sonoma"));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->width(), 150);
    auto *scroll = map.findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);

    // The map is as tall as its tiles below the band headers: no empty band under them.
    const int unscrolled = map.height();
    EXPECT_EQ(unscrolled, tile->geometry().bottom() + 1);

    map.resize(400, map.height());
    EXPECT_EQ(tile->width(), 84);
    EXPECT_EQ(map.currentLayout(), (MacOSMap::Layout{84, true}));
    EXPECT_GT(scroll->horizontalScrollBar()->maximum(), 0);
    // A scrolling row leaves room for its scroll bar.
    EXPECT_GT(map.height(), unscrolled);
}

TEST(MacOSMapWidget, GroupsFollowTheBandsOfAdjacentOptions)
{
    MacOSMap map({option(13, "Ventura", "apple"), option(14, "Sonoma", "oclp-stable"), option(15, "Sequoia", "apple")},
                 std::nullopt, [](double) {});
    QStringList groups;
    for (int index = 0;; ++index) {
        QWidget *group = map.findChild<QWidget *>(QStringLiteral("band-%1").arg(index));
        if (!group)
            break;
        groups.append(group->property("bandHeader").toString());
    }
    EXPECT_EQ(groups, (QStringList{"APPLE", "OPENCORE", "APPLE"}));
}

TEST(MacOSMapWidget, PressingATileSelectsItsRelease)
{
    std::optional<double> chosen;
    MacOSMap map(fiveInTwoBands(), 12, [&chosen](double major) { chosen = major; });
    map.resize(1000, map.height());
    map.show();
    QWidget *tile = map.findChild<QWidget *>(QStringLiteral("option-Sequoia"));
    ASSERT_NE(tile, nullptr);
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    EXPECT_EQ(chosen, 15);
}

// Ten releases as an older Intel Mac sees them: four Apple, five patched, one not available.
QList<MacOSOption> tenReleases()
{
    return {option(10.13, "High Sierra", "apple", true), option(10.14, "Mojave", "apple"),
            option(10.15, "Catalina", "apple"),          option(11, "Big Sur", "apple"),
            option(12, "Monterey", "oclp-stable"),       option(13, "Ventura", "oclp-stable"),
            option(14, "Sonoma", "oclp-stable"),         option(15, "Sequoia", "oclp-stable"),
            option(26, "Tahoe", "oclp-prerelease"),      option(27, "Next Release", "none")};
}

TEST(MacOSMapLayout, TilesAreNeverNarrowerThanTheirWords)
{
    const MacOSMapStyle &style = MacOSMapStyle::standard();
    const int words = MacOSMap::contentWidth(option(27, "Not Yet Named", "none"));
    EXPECT_GT(words, 2 * style.tilePadding);
    // Wide enough for the style's minimum but not for the words: the row scrolls with tiles
    // that fit them.
    const int width = 5 * (words - 1) + 28;
    const MacOSMap::Layout layout = MacOSMap::layout(width, 5, 2, style, words);
    EXPECT_TRUE(layout.scrolls);
    EXPECT_GE(layout.tileWidth, words);
    EXPECT_EQ(MacOSMap::layout(5 * words + 28, 5, 2, style, words), (MacOSMap::Layout{words, false}));
}

TEST(MacOSMapWidget, ScrollsTheSelectedTileIntoViewAndArrowsMoveTheFocus)
{
    std::optional<double> chosen;
    MacOSMap map(tenReleases(), 26, [&chosen](double major) { chosen = major; });
    map.resize(600, map.height());
    map.show();
    // The layout the window runs before it is drawn.
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(map.currentLayout().scrolls);
    auto *scroll = map.findChild<QScrollArea *>();
    QWidget *tahoe = map.findChild<QWidget *>(QStringLiteral("option-Tahoe"));
    ASSERT_TRUE(scroll && tahoe);
    const QRect shown(scroll->viewport()->mapTo(&map, QPoint(0, 0)), scroll->viewport()->size());
    EXPECT_TRUE(shown.contains(QRect(tahoe->mapTo(&map, QPoint(0, 0)), tahoe->size())));
    for (const MacOSOption &release : tenReleases()) {
        const QWidget *tile = map.findChild<QWidget *>(QStringLiteral("option-") + release.name);
        ASSERT_NE(tile, nullptr);
        EXPECT_GE(tile->width(), MacOSMap::contentWidth(release)) << release.name.toStdString();
    }

    QApplication::setActiveWindow(&map);
    QWidget *highSierra = map.findChild<QWidget *>(QStringLiteral("option-High Sierra"));
    highSierra->setFocus(Qt::TabFocusReason);
    QTest::keyClick(highSierra, Qt::Key_Left);
    EXPECT_TRUE(highSierra->hasFocus());
    QTest::keyClick(highSierra, Qt::Key_Right);
    QWidget *mojave = map.findChild<QWidget *>(QStringLiteral("option-Mojave"));
    EXPECT_TRUE(mojave->hasFocus());
    // Across a band boundary, then Space chooses the focused release.
    for (int step = 0; step < 3; ++step)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QWidget *monterey = map.findChild<QWidget *>(QStringLiteral("option-Monterey"));
    EXPECT_TRUE(monterey->hasFocus());
    QTest::keyClick(monterey, Qt::Key_Space);
    EXPECT_EQ(chosen, 12);

    // The new map of the same releases keeps the focus on the chosen tile.
    map.setOptions(tenReleases(), 12);
    QWidget *rebuilt = map.findChild<QWidget *>(QStringLiteral("option-Monterey"));
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_TRUE(rebuilt->hasFocus());
}

struct BadgeCase
{
    const char *name;
    QList<MacOSOption> options;
    std::optional<double> newest;
};

void PrintTo(const BadgeCase &badgeCase, std::ostream *out)
{
    *out << badgeCase.name;
}

class NewestStableBadge : public ::testing::TestWithParam<BadgeCase>
{
};

TEST_P(NewestStableBadge, GoesToTheHighestStableRouteNotYetInstalled)
{
    const BadgeCase &badgeCase = GetParam();
    EXPECT_EQ(MacOSMap::newestStableMajor(badgeCase.options), badgeCase.newest);

    // The tiles say so to assistive technology, and only the chosen one.
    MacOSMap map(badgeCase.options, std::nullopt, [](double) {});
    for (const MacOSOption &entry : badgeCase.options) {
        QWidget *tile = map.findChild<QWidget *>(QStringLiteral("option-") + entry.name);
        ASSERT_NE(tile, nullptr) << entry.name.toStdString();
        const bool badged = badgeCase.newest && *badgeCase.newest == entry.major;
        EXPECT_EQ(tile->accessibleName().endsWith(QStringLiteral(", newest stable choice")), badged)
            << entry.name.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Overview, NewestStableBadge,
    ::testing::Values(
        BadgeCase{"prereleaseAboveStableIsPassedOver", fiveInTwoBands(), 15},
        BadgeCase{
            "installedHighestIsPassedOver", {option(14, "Sonoma", "apple"), option(15, "Sequoia", "apple", true)}, 14},
        BadgeCase{"onlyInstalledAndPrerelease",
                  {option(15, "Sequoia", "apple", true), option(26, "Tahoe", "oclp-prerelease")},
                  std::nullopt},
        BadgeCase{"earlierReleasesDoNotCount", {option(13, "Ventura", "apple", false, true)}, std::nullopt},
        BadgeCase{"unavailableAndUnknownRoutesDoNotCount",
                  {option(11, "Big Sur", "oclp-stable"), option(12, "Monterey", "none"), option(13, "Ventura", "")},
                  11}),
    CaseName());

TEST(MacOSTileStatus, InstalledComesFirstThenTheRoute)
{
    struct Row
    {
        MacOSOption option;
        MacOSOptionStatus status;
    };
    const Row rows[] = {
        {option(14, "Sonoma", "oclp-stable", true), {GlyphMark::Check, "Installed"}},
        {option(14, "Sonoma", "apple"), {GlyphMark::Check, "Apple"}},
        {option(14, "Sonoma", "oclp-stable"), {GlyphMark::Plus, "OpenCore"}},
        {option(14, "Sonoma", "oclp-prerelease"), {GlyphMark::Exclamation, "Prerelease"}},
        {option(14, "Sonoma", "none"), {GlyphMark::Cross, "Not available"}},
        {option(14, "Sonoma", "OCLP-stable"), {GlyphMark::Question, "Unconfirmed"}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(MacOSOptionStatus::forTile(row.option), row.status) << row.option.route.toStdString();
}

TEST(MacOSTileStatus, ReleaseNumbersDropAWholeMajorsDecimals)
{
    EXPECT_EQ(releaseNumberText(11.0), "macOS 11");
    EXPECT_EQ(releaseNumberText(26), "macOS 26");
    EXPECT_EQ(releaseNumberText(10.15), "macOS 10.15");
    EXPECT_EQ(releaseNumberText(10.4), "macOS 10.4");
}

TEST(MacOSTileStatus, AccessibleLabelNamesInstalledAndSelectedTiles)
{
    MacOSMap map({option(12, "Monterey", "oclp-stable", true), option(13, "Ventura", "oclp-stable")}, 12,
                 [](double) {});
    QWidget *installed = map.findChild<QWidget *>(QStringLiteral("option-Monterey"));
    QWidget *newest = map.findChild<QWidget *>(QStringLiteral("option-Ventura"));
    ASSERT_TRUE(installed && newest);
    EXPECT_EQ(installed->accessibleName(), "macOS Monterey, installed, label of Monterey");
    EXPECT_EQ(newest->accessibleName(), "macOS Ventura, label of Ventura, newest stable choice");
    QAccessibleInterface *selected = QAccessible::queryAccessibleInterface(installed);
    QAccessibleInterface *other = QAccessible::queryAccessibleInterface(newest);
    ASSERT_TRUE(selected && other);
    EXPECT_EQ(selected->text(QAccessible::Value), "Selected");
    EXPECT_TRUE(selected->state().selected);
    EXPECT_EQ(other->text(QAccessible::Value), "");
    EXPECT_FALSE(other->state().selected);
}

} // namespace
} // namespace corbelan

/*
 * Checks the pure functions that turn scanned startup items into what the page shows: titles,
 * sections, summary, status marks, app bundle and the read-only message. Small builders make items
 * in memory, so nothing is read from disk and a path need not exist. The builders stack: a plain
 * item becomes a leftover, a running one or one of Apple's. The expected lists are chosen so that
 * a wrong sort key or filter changes them.
 */
#include "views/health/StartupItemsContent.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using namespace StartupItemsContent;
using Scope = StartupItem::Scope;
using Category = StartupItem::Category;

// The plain item has no program and is not running, so it counts as neither leftover nor running.
// The plist path follows the label alone and stays under LaunchAgents for daemons too.
StartupItem item(const char *label, Scope scope = Scope::UserAgent)
{
    StartupItem made;
    made.label = QString::fromUtf8(label);
    made.scope = scope;
    made.plist = QStringLiteral("/Library/LaunchAgents/") + made.label + QStringLiteral(".plist");
    return made;
}

// Naming a program while programExists keeps its default is what makes an item a leftover. An item
// without a program is not one.
StartupItem leftover(const char *label, Scope scope = Scope::UserAgent)
{
    StartupItem made = item(label, scope);
    made.program = QStringLiteral("/Applications/Gone.app/Contents/MacOS/Gone");
    return made;
}

StartupItem running(const char *label, Scope scope = Scope::UserAgent)
{
    StartupItem made = item(label, scope);
    made.isRunning = true;
    return made;
}

// Takes a copy, so it can wrap the other builders and leave the caller's item as it was.
StartupItem apple(StartupItem made)
{
    made.category = Category::Apple;
    return made;
}

QStringList labels(const QList<StartupItem> &items)
{
    QStringList result;
    for (const StartupItem &each : items)
        result << each.label;
    return result;
}

TEST(StartupItemsContent, ShortLabelsKeepThePiecesFromTheThirdOn)
{
    // Empty pieces are skipped when counting: "a..b.c" has the pieces a, b and c, so only c
    // remains. With two pieces or fewer the label is returned whole, dots included, as ".a.b."
    // shows.
    const struct
    {
        const char *label;
        const char *shown;
    } cases[] = {
        {"a.b.c.d", "c.d"}, {"a..b.c", "c"},    {"a.b", "a.b"}, {"single", "single"},
        {"a.b.c", "c"},     {".a.b.", ".a.b."}, {"", ""},       {"com.google.keystone.agent", "keystone.agent"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shortLabel(QString::fromUtf8(c.label)), QString::fromUtf8(c.shown)) << c.label;

    StartupItem signedItem = item("com.google.keystone.agent");
    // Without a vendor the title is the short label alone, with no separator in front.
    EXPECT_EQ(rowTitle(signedItem), "keystone.agent");
    signedItem.vendor = QStringLiteral("Google");
    EXPECT_EQ(rowTitle(signedItem), "Google · keystone.agent");
}

// Leftovers lead each section (also one that runs), then running items, then the rest, each in
// code-point order of the labels; equal labels keep the scan's order; scopes in their order and
// an empty scope has no section.
TEST(StartupItemsContent, SectionsSortLeftoversThenRunningThenTheRest)
{
    StartupItem runningLeftover = leftover("m.leftover.running");
    runningLeftover.isRunning = true;
    // Two items with one label and different files make the order among equals visible.
    StartupItem twinFirst = item("same.label.x", Scope::Daemon);
    twinFirst.plist = QStringLiteral("/first.plist");
    StartupItem twinSecond = item("same.label.x", Scope::Daemon);
    twinSecond.plist = QStringLiteral("/second.plist");
    // The input is out of order on purpose. The second twin comes before the first, so that
    // sorting equal labels by file would swap them and fail the check below.
    const QList<StartupItem> scanned = {
        item("a.rest"),
        running("z.running"),
        item("Z.rest"),
        leftover("q.leftover"),
        running("B.running"),
        runningLeftover,
        twinSecond,
        twinFirst,
        item("b.daemon", Scope::Daemon),
        running("a.daemon", Scope::Daemon),
    };

    const QList<Section> result = sections(scanned);
    // Nothing has the Agent scope, so two sections come back and not three.
    ASSERT_EQ(result.size(), 2);
    EXPECT_EQ(result[0].scope, Scope::UserAgent);
    // Being a leftover outranks running, so m and q lead by label although only m runs. Capitals
    // come first in code-point order, B before z and Z before a, where a sort ignoring case would
    // put a.rest first.
    EXPECT_EQ(labels(result[0].items),
              (QStringList{"m.leftover.running", "q.leftover", "B.running", "z.running", "Z.rest", "a.rest"}));
    EXPECT_EQ(result[1].scope, Scope::Daemon);
    EXPECT_EQ(labels(result[1].items), (QStringList{"a.daemon", "b.daemon", "same.label.x", "same.label.x"}));
    EXPECT_EQ(result[1].items[2].plist, "/second.plist");
    // The number counts the items of the section, whatever group they fall in.
    EXPECT_EQ(heading(result[0]), "Your account · 6");
    EXPECT_EQ(heading(result[1]), "System-wide · 4");
}

// Plain QString comparison goes by UTF-16 units, where U+1F600 starts with 0xD83D and would sort
// before 0xFFFD. Composition must come before comparing, or the two spellings of é would be
// ordered and a stable sort would no longer keep their scan order.
TEST(StartupItemsContent, LabelsCompareByCodePointAfterComposition)
{
    // Z is U+005A and a is U+0061, so the capital comes first, against dictionary order.
    EXPECT_TRUE(labelBefore(QStringLiteral("Zeta"), QStringLiteral("alpha")));
    EXPECT_FALSE(labelBefore(QStringLiteral("alpha"), QStringLiteral("Zeta")));
    // "é" composed and decomposed are the same label.
    const QString composed = QStringLiteral("caf\u00e9");
    const QString decomposed = QStringLiteral("cafe\u0301");
    EXPECT_FALSE(labelBefore(composed, decomposed));
    EXPECT_FALSE(labelBefore(decomposed, composed));
    // A character beyond the basic plane comes after U+FFFD, unlike in UTF-16 order.
    EXPECT_TRUE(labelBefore(QStringLiteral("\ufffd"), QString::fromUcs4(U"\U0001F600")));
}

// The summary counts only what is not Apple's, whatever the page shows.
TEST(StartupItemsContent, TheSummaryIgnoresApplesItems)
{
    StartupItem kept = running("com.example.sync");
    kept.keepsAlive = true;
    // This item would raise the leftover, running and stay-running counts at once if it were let
    // in.
    StartupItem appleLeftover = apple(leftover("com.apple.gone"));
    appleLeftover.isRunning = true;
    appleLeftover.keepsAlive = true;
    const QList<StartupItem> scanned = {kept, leftover("com.example.gone"), item("com.example.idle"), appleLeftover,
                                        apple(running("com.apple.busy"))};
    // Three items are not Apple's: one runs and is kept alive, one is a leftover, one is idle,
    // hence 3, 1, 1, 1. With Apple's two the total would be 5 and 3 would run.
    EXPECT_EQ(summary(scanned), (Summary{3, 1, 1, 1}));
    EXPECT_EQ(summary({apple(item("com.apple.only"))}), Summary{});

    // The switch only filters and keeps the scan's order. Sorting is left to sections().
    EXPECT_EQ(labels(shown(scanned, false)), (QStringList{"com.example.sync", "com.example.gone", "com.example.idle"}));
    EXPECT_EQ(shown(scanned, true).size(), 5);
}

TEST(StartupItemsContent, StatusLineAndAppBundle)
{
    // Every flag is set, so the whole order of the marks is checked in one go.
    StartupItem busyLeftover = leftover("com.example.vpn", Scope::Daemon);
    busyLeftover.isRunning = true;
    busyLeftover.keepsAlive = true;
    busyLeftover.runsAtLoad = true;
    busyLeftover.scheduled = true;
    busyLeftover.disabledInPlist = true;
    using Kind = StatusMark::Kind;
    // What is true right now comes first as coloured chips. The settings from the file follow as
    // neutral tags.
    const QList<StatusMark> expected = {
        {QStringLiteral("Program missing"), Kind::Chip, Tone::Caution},
        {QStringLiteral("Running now"), Kind::Chip, Tone::Positive},
        {QStringLiteral("Set to stay running"), Kind::Tag, Tone::Neutral},
        {QStringLiteral("At startup"), Kind::Tag, Tone::Neutral},
        {QStringLiteral("On a schedule"), Kind::Tag, Tone::Neutral},
        {QStringLiteral("Disabled in its file"), Kind::Tag, Tone::Neutral},
    };
    EXPECT_EQ(statusLine(busyLeftover), expected);
    // The same flag reads "At login" for both kinds of agent and "At startup" for a daemon,
    // because launchd loads agents when a user logs in and daemons at boot.
    for (const Scope scope : {Scope::UserAgent, Scope::Agent}) {
        StartupItem atLogin = item("com.example.agent", scope);
        atLogin.runsAtLoad = true;
        EXPECT_EQ(statusLine(atLogin), (QList<StatusMark>{{QStringLiteral("At login"), Kind::Tag, Tone::Neutral}}));
    }
    EXPECT_TRUE(statusLine(item("com.example.quiet")).isEmpty());

    StartupItem inApp = item("com.example.helper");
    // With one app inside another the outermost wins, since that is the one a user can find.
    inApp.program = QStringLiteral("/Applications/Example.app/Contents/Helpers/Other.app/Contents/MacOS/helper");
    inApp.programExists = true;
    EXPECT_EQ(appBundle(inApp), QStringLiteral("/Applications/Example.app"));
    // The path still names an app, but a missing program gives no bundle, so nothing is offered
    // that may be gone.
    inApp.programExists = false;
    EXPECT_EQ(appBundle(inApp), std::nullopt);
    StartupItem loose = item("com.example.tool");
    loose.program = QStringLiteral("/usr/local/bin/tool");
    loose.programExists = true;
    EXPECT_EQ(appBundle(loose), std::nullopt);
    EXPECT_EQ(appBundle(item("com.example.none")), std::nullopt);
}

TEST(StartupItemsContent, TheReadOnlyMessageFollowsTheSystem)
{
    EXPECT_TRUE(readOnlyMessage(13).startsWith(QStringLiteral("To stop one, turn off its app under System Settings › "
                                                              "General › Login Items › Allow in the Background")));
    // An unknown version gets the same text as an old one, so the page does not send the reader to
    // a settings pane that may not exist.
    for (const std::optional<int> older : {std::optional<int>(12), std::optional<int>()})
        EXPECT_EQ(readOnlyMessage(older),
                  QStringLiteral("To stop one, use the app’s own preferences or uninstaller. Editing these files "
                                 "directly needs administrator rights and can break the app that installed them."));
}

} // namespace
} // namespace corbelan

/*
 * Turns scanned startup items into the titles, counts, sections, marks and sentences a page shows,
 * as plain values without widgets. shown() filters the list, sections() groups what is left and
 * sorts it by sortGroup() and labelBefore(), and heading() and statusLine() put the result into
 * words. isLeftover() is shared by the counts, the order and the marks, so a change to it moves
 * all three.
 */
#include "views/health/StartupItemsContent.h"

#include "platform/SystemNames.h"
#include "views/common/Formats.h"

#include <algorithm>

namespace corbelan::StartupItemsContent {

namespace {

// Login Items › Allow in the Background arrived with the rebuilt System Settings.
constexpr int kBackgroundItemsMajor = 13;
constexpr qsizetype kLabelPiecesKept = 2;

} // namespace

// An item that names no program is not a leftover, since there is no file whose absence would
// count.
bool isLeftover(const StartupItem &item)
{
    return item.program.has_value() && !item.programExists;
}

bool isApple(const StartupItem &item)
{
    return item.category == StartupItem::Category::Apple;
}

QString shortLabel(const QString &label)
{
    // Empty pieces go before the count: "com..example.tool" gives com, example and tool, so the
    // result is "tool". A label that is too short is returned as written, stray dots included.
    const QStringList pieces = label.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (pieces.size() <= kLabelPiecesKept)
        return label;
    return pieces.mid(kLabelPiecesKept).join(QLatin1Char('.'));
}

QString rowTitle(const StartupItem &item)
{
    const QString label = shortLabel(item.label);
    return item.vendor ? *item.vendor + QStringLiteral(" · ") + label : label;
}

QList<StartupItem> shown(const QList<StartupItem> &items, bool showApple)
{
    QList<StartupItem> kept;
    std::copy_if(items.cbegin(), items.cend(), std::back_inserter(kept),
                 [showApple](const StartupItem &item) { return showApple || !isApple(item); });
    return kept;
}

Summary summary(const QList<StartupItem> &items)
{
    // The last three counts can overlap: an item that is running and also set to stay running adds
    // to both, so they need not add up to the item count.
    Summary counts;
    for (const StartupItem &item : items) {
        if (isApple(item))
            continue;
        ++counts.items;
        counts.running += item.isRunning ? 1 : 0;
        counts.keptRunning += item.keepsAlive ? 1 : 0;
        counts.leftovers += isLeftover(item) ? 1 : 0;
    }
    return counts;
}

int sortGroup(const StartupItem &item)
{
    // Tested first, so an item whose program file is gone but which is still running goes in group
    // 0, not 1.
    if (isLeftover(item))
        return 0;
    return item.isRunning ? 1 : 2;
}

bool labelBefore(const QString &a, const QString &b)
{
    // Code points, not UTF-16 units: a character beyond the basic plane sorts after U+FFFF.
    const QList<uint> left = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> right = b.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(left.cbegin(), left.cend(), right.cbegin(), right.cend());
}

QList<Section> sections(const QList<StartupItem> &shownItems)
{
    QList<Section> result;
    // This list sets the order of the sections, and an item whose scope were not in it would land
    // in none.
    for (const StartupItem::Scope scope :
         {StartupItem::Scope::UserAgent, StartupItem::Scope::Agent, StartupItem::Scope::Daemon}) {
        Section section{scope, {}};
        for (const StartupItem &item : shownItems) {
            if (item.scope == scope)
                section.items << item;
        }
        if (section.items.isEmpty())
            continue;
        std::stable_sort(section.items.begin(), section.items.end(), [](const StartupItem &a, const StartupItem &b) {
            const int groupA = sortGroup(a);
            const int groupB = sortGroup(b);
            if (groupA != groupB)
                return groupA < groupB;
            // Compares the full label rather than the row title, so the vendor shown in front has
            // no effect on the order.
            return labelBefore(a.label, b.label);
        });
        result << section;
    }
    return result;
}

QString heading(const Section &section)
{
    return title(section.scope) + QStringLiteral(" · ") + QString::number(section.items.size());
}

QList<StatusMark> statusLine(const StartupItem &item)
{
    using Kind = StatusMark::Kind;
    QList<StatusMark> marks;
    // The tests are independent, so one item can carry several marks, always in this order, and an
    // item that meets none gives an empty list.
    if (isLeftover(item))
        marks << StatusMark{QStringLiteral("Program missing"), Kind::Chip, Tone::Caution};
    if (item.isRunning)
        marks << StatusMark{QStringLiteral("Running now"), Kind::Chip, Tone::Positive};
    if (item.keepsAlive)
        marks << StatusMark{QStringLiteral("Set to stay running"), Kind::Tag, Tone::Neutral};
    if (item.runsAtLoad)
        marks << StatusMark{item.scope == StartupItem::Scope::Daemon ? QStringLiteral("At startup")
                                                                     : QStringLiteral("At login"),
                            Kind::Tag, Tone::Neutral};
    if (item.scheduled)
        marks << StatusMark{QStringLiteral("On a schedule"), Kind::Tag, Tone::Neutral};
    if (item.disabledInPlist)
        marks << StatusMark{QStringLiteral("Disabled in its file"), Kind::Tag, Tone::Neutral};
    return marks;
}

std::optional<QString> appBundle(const StartupItem &item)
{
    if (!item.program || !item.programExists)
        return std::nullopt;
    // The first match gives the outermost bundle:
    // "/Applications/A.app/Contents/B.app/Contents/MacOS/b" yields "/Applications/A.app". The
    // slash keeps a folder such as "x.apple" from matching.
    const qsizetype at = item.program->indexOf(QStringLiteral(".app/"));
    if (at < 0)
        return std::nullopt;
    return item.program->left(at) + QStringLiteral(".app");
}

QString readOnlyMessage(std::optional<int> macOSMajor)
{
    const QString editing = QStringLiteral(
        "Editing these files directly needs administrator rights and can break the app that installed them.");
    // An unknown version takes the older wording below, just as 12 does.
    if (macOSMajor && *macOSMajor >= kBackgroundItemsMajor)
        return QStringLiteral("To stop one, turn off its app under System Settings › General › Login Items › Allow in "
                              "the Background, or uninstall the app. ")
               + editing;
    return QStringLiteral("To stop one, use the app’s own preferences or uninstaller. ") + editing;
}

} // namespace corbelan::StartupItemsContent

namespace corbelan::StartupItemsContent {

namespace {

// Taken by value because takeLast() shortens the list. No names give an empty string, one is
// returned alone, and three read "a, b and c".
QString spoken(QStringList names)
{
    if (names.size() < 2)
        return names.value(0);
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

} // namespace

QString checkedNote(const QList<StartupFolderCheck> &folders, const std::optional<QDateTime> &checkedAt, bool scanning,
                    const QString &home)
{
    // A running scan wins over an earlier check time, so an old result is not presented as the
    // current one.
    if (scanning || !checkedAt)
        return QStringLiteral("Checking the startup folders…");
    const QString when = checkedAt->toLocalTime().toString(QStringLiteral("HH:mm:ss"));
    // Must come before the comparison of sizes below: with no folders both lists are empty, 0
    // equals 0, and the note would claim that none of the folders exists.
    if (folders.isEmpty())
        return QStringLiteral("Last checked at ") + when + QLatin1Char('.');
    QStringList all;
    QStringList missing;
    for (const StartupFolderCheck &folder : folders) {
        const QString path = Formats::homeShortened(folder.path, home);
        all << path;
        if (!folder.exists)
            missing << path;
    }
    QString note = QStringLiteral("Checked ") + spoken(all) + QStringLiteral(" at ") + when + QLatin1Char('.');
    if (missing.size() == all.size())
        return note + QStringLiteral(" None of these folders exists on this system, so it has no items of this kind.");
    if (!missing.isEmpty())
        note += QStringLiteral(" Not on this system: ") + spoken(missing) + QLatin1Char('.');
    return note + QStringLiteral(" Apps that open at login are listed in ") + SystemNames::current().loginItemsSettings
           + QLatin1Char('.');
}

} // namespace corbelan::StartupItemsContent

#pragma once

#include "foundation/Tone.h"
#include "health/StartupItem.h"
#include "health/StartupItemsInventory.h"

#include <QDateTime>

#include <QList>
#include <QString>

#include <optional>

namespace corbelan {

// What the startup-items page shows, worked out from the scanned items without drawing
// anything. Pure; main thread.
namespace StartupItemsContent {

// The program the item starts is named but no longer on disk.
[[nodiscard]] bool isLeftover(const StartupItem &item);
[[nodiscard]] bool isApple(const StartupItem &item);

// The label from its third dot-separated piece on (empty pieces dropped); a label of fewer than
// three pieces whole: "com.example.agent.helper" reads "agent.helper", "com.example" stays.
[[nodiscard]] QString shortLabel(const QString &label);
// Vendor · short label, or the short label alone.
[[nodiscard]] QString rowTitle(const StartupItem &item);

// The items in the scan's order, without Apple's unless `showApple`.
[[nodiscard]] QList<StartupItem> shown(const QList<StartupItem> &items, bool showApple);

// The four counts of the summary strip, over the items that are not Apple's whatever is shown.
struct Summary
{
    qsizetype items = 0;
    qsizetype running = 0;
    qsizetype keptRunning = 0;
    qsizetype leftovers = 0;

    bool operator==(const Summary &) const = default;
};
[[nodiscard]] Summary summary(const QList<StartupItem> &items);

// 0 for a leftover, 1 running now, 2 the rest.
[[nodiscard]] int sortGroup(const StartupItem &item);
// Labels by Unicode code point after canonical composition, case-sensitive ("Z" before "a").
[[nodiscard]] bool labelBefore(const QString &a, const QString &b);

// One scope's part of the shown list, leftovers first, then running items, then the rest, each
// group in label order; equal labels keep the scan's order.
struct Section
{
    StartupItem::Scope scope = StartupItem::Scope::UserAgent;
    QList<StartupItem> items;

    bool operator==(const Section &) const = default;
};
// Scopes in their order; a scope with nothing shown has no section.
[[nodiscard]] QList<Section> sections(const QList<StartupItem> &shownItems);
// "Your account · 3".
[[nodiscard]] QString heading(const Section &section);

// One mark of a row's status line.
struct StatusMark
{
    enum class Kind { Chip, Tag };

    QString text;
    Kind kind = Kind::Tag;
    Tone tone = Tone::Neutral; // of a chip

    bool operator==(const StatusMark &) const = default;
};
[[nodiscard]] QList<StatusMark> statusLine(const StartupItem &item);

// The app bundle holding the item's program when that program exists inside one: the path up
// to its first ".app/", with ".app"; none otherwise.
[[nodiscard]] std::optional<QString> appBundle(const StartupItem &item);

// The footnote: the folders the last scan looked in (the home folder written "~"), when it
// finished, and which of them this system does not have; "Checking…" while a scan runs.
[[nodiscard]] QString checkedNote(const QList<StartupFolderCheck> &folders, const std::optional<QDateTime> &checkedAt,
                                  bool scanning, const QString &home);

// The read-only callout's message for the running macOS (none off macOS).
[[nodiscard]] QString readOnlyMessage(std::optional<int> macOSMajor);

} // namespace StartupItemsContent
} // namespace corbelan

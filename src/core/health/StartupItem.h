#pragma once

#include "foundation/EnumTable.h"

#include <QString>

#include <optional>

namespace corbelan {

// One launch agent or daemon that other software placed in a standard folder. Built fresh by each
// scan and never stored.
struct StartupItem
{
    // Which folder the file came from; also the order of scanning.
    enum class Scope { UserAgent, Agent, Daemon };
    enum class Category { Updater, Helper, Patcher, Security, Sync, Peripheral, Apple, Other };

    // The launch label, or the file name without its extension when the file has none.
    QString label;
    Scope scope = Scope::UserAgent;
    // The property-list file.
    QString plist;
    // The program path as written in the file.
    std::optional<QString> program;
    bool runsAtLoad = false;
    // Kept running always or under conditions.
    bool keepsAlive = false;
    // Started at an interval or at calendar times.
    bool scheduled = false;
    bool disabledInPlist = false;
    bool programExists = false;
    // A process with the program's short name runs now.
    bool isRunning = false;
    // From the catalog, else from the program's signing certificate.
    std::optional<QString> vendor;
    Category category = Category::Other;
    QString summary;

    bool operator==(const StartupItem &) const = default;

    // The plist's path: two items never share it.
    [[nodiscard]] const QString &id() const { return plist; }
};

[[nodiscard]] const EnumTable<StartupItem::Scope> &startupItemScopeTable();
[[nodiscard]] const EnumTable<StartupItem::Category> &startupItemCategoryTable();

// "Your account", "All users", "System-wide".
[[nodiscard]] QString title(StartupItem::Scope scope);
// When and as whom items of the scope run, in one sentence.
[[nodiscard]] QString explanation(StartupItem::Scope scope);
[[nodiscard]] QString title(StartupItem::Category category);

} // namespace corbelan

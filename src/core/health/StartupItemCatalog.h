#pragma once

#include "health/StartupItem.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// What is known of common startup items of other vendors, by label prefix, and the wording for
// the rest. Constant data and pure functions; any thread.
namespace corbelan::StartupItemCatalog {

struct Entry
{
    QString vendor;
    StartupItem::Category category = StartupItem::Category::Other;
    QString summary;

    bool operator==(const Entry &) const = default;
};

// Label prefixes in table order: the first row whose prefix begins a label wins.
[[nodiscard]] const QList<QPair<QString, Entry>> &entries();
// The first row whose prefix begins `label` (case-sensitive); nullopt when none does.
[[nodiscard]] std::optional<Entry> describe(const QString &label);
// The summary of an item no row describes: a missing program, the app a program belongs to, or
// the label.
[[nodiscard]] QString genericSummary(const QString &label, const std::optional<QString> &program, bool exists);
// The organisation in a certificate subject summary: after the first ":", without a trailing team
// identifier in parentheses, trimmed; nullopt when nothing is left. The name is taken as written:
// whether code is Apple's own is decided by its signature, never by a name.
[[nodiscard]] std::optional<QString> organization(const QString &subject);

} // namespace corbelan::StartupItemCatalog

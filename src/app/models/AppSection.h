#pragma once

#include <QChar>
#include <QList>
#include <QString>

#include <optional>

namespace corbelan {

template <typename E> class EnumTable;

// The sections of the main window, in the order of the sidebar, the compact section bar and
// the View menu. The raw value is a section's identity and what the last-section preference
// stores.
enum class AppSection {
    Overview,
    Health,
    Preparation,
    InstallerUSB,
    Troubleshooting,
    Evidence,
    Downloads,
};

// Raw values "overview", "health", "preparation", "installerUSB", "troubleshooting",
// "evidence", "downloads", compared exactly.
[[nodiscard]] const EnumTable<AppSection> &appSectionTable();
[[nodiscard]] QList<AppSection> allAppSections();
[[nodiscard]] QString rawValue(AppSection section);
[[nodiscard]] std::optional<AppSection> appSectionFromRaw(const QString &raw);

// The sidebar and menu title.
[[nodiscard]] QString title(AppSection section);
// The name of the symbol shown beside the title.
[[nodiscard]] QString symbol(AppSection section);
// The menu's key for the section; the digits do not follow the sidebar order.
[[nodiscard]] QChar keyEquivalent(AppSection section);

} // namespace corbelan

#pragma once

#include <QString>

namespace corbelan {

// The names by which kit folders and the files inside them are recognised. Kits of the older
// layout (folder "Tessary Offline Kit…", guide "READ ME FIRST.txt") are still recognised. All
// tests are exact and case-sensitive unless said otherwise.
namespace RecoveryKitNaming {

inline const QString folderPrefix = QStringLiteral("Tessary Recovery Kit");
inline const QString legacyFolderPrefix = QStringLiteral("Tessary Offline Kit");
inline const QString guide = QStringLiteral("START HERE.html");
inline const QString legacyGuide = QStringLiteral("READ ME FIRST.txt");
inline const QString manifest = QStringLiteral("SHA256SUMS");
inline const QString app = QStringLiteral("Tessary.app");

// A directory entry that can be a kit folder: no "/" or "..", not hidden, and one of the prefixes.
[[nodiscard]] bool isKitFolder(const QString &name);
// Exactly one of the two guide names.
[[nodiscard]] bool isGuide(const QString &name);
// Any HTML page (ignoring letter case) other than the START HERE guide.
[[nodiscard]] bool isPlan(const QString &name);
// "OpenCore-Patcher…" ending in ".pkg".
[[nodiscard]] bool isPatcherPackage(const QString &name);

} // namespace RecoveryKitNaming
} // namespace corbelan

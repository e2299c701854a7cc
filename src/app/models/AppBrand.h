#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>

namespace corbelan {

// The product's name, the maker's pages and the running program's version texts. The web site
// and the support address are settings of the build; the version texts come from the program's
// information (on a Mac the bundle's information dictionary, here the build's settings) each
// time they are asked for.
namespace AppBrand {

// Keys of the program's information, as on the Mac.
inline constexpr const char *kShortVersionKey = "CFBundleShortVersionString";
inline constexpr const char *kBuildKey = "CFBundleVersion";
inline constexpr const char *kSourceCommitKey = "TessarySourceCommit";
// Shown commits are cut to this many characters.
inline constexpr qsizetype kShownCommitCharacters = 12;

[[nodiscard]] QString name();
// "/support/", "/privacy/" and "/download/" on the maker's web site; none when the build names
// no real site, so that nothing offers to open a placeholder.
[[nodiscard]] std::optional<QUrl> support();
[[nodiscard]] std::optional<QUrl> privacy();
[[nodiscard]] std::optional<QUrl> newerVersion();
// The support address; none when the build names no real one.
[[nodiscard]] std::optional<QString> supportEmail();

// The site as configured when it is a real https site: a host that is not one of the names set
// aside for examples and tests ("example", "invalid", "test", "localhost" and example.com,
// .net, .org).
[[nodiscard]] std::optional<QUrl> siteFrom(const QString &configured);
// The address as configured when it has one "@" and its domain is a real host by the same rule.
[[nodiscard]] std::optional<QString> addressFrom(const QString &configured);

// The running program's information: only the keys the build filled in are present.
[[nodiscard]] QVariantMap information();

// "development" unless the information holds a text under the short-version key.
[[nodiscard]] QString version();
[[nodiscard]] QString version(const QVariantMap &information);
// The build number text, else empty.
[[nodiscard]] QString build();
[[nodiscard]] QString build(const QVariantMap &information);
// The source commit text, else nothing.
[[nodiscard]] std::optional<QString> sourceCommit();
[[nodiscard]] std::optional<QString> sourceCommit(const QVariantMap &information);

// A commit as the program shows it: its first twelve characters.
[[nodiscard]] QString shownCommit(const QString &commit);

} // namespace AppBrand

} // namespace corbelan

#pragma once

#include <QUrl>

#include <optional>

namespace corbelan {

// The draft of a support e-mail: to the support address, with the version and build in the
// subject (the build left out when it has none), and the version, build, source commit (first twelve characters, when
// known) and the operating system at the foot of the body.
[[nodiscard]] QUrl supportEmailUrl(const QString &address, const QString &version, const QString &build,
                                   const std::optional<QString> &sourceCommit, const QString &operatingSystem);

} // namespace corbelan

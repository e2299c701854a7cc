#pragma once

#include <QString>

namespace corbelan {

// An identifier made from a name: lower-case letters and digits, words joined by hyphens, a
// word starting at each upper-case letter that follows a lower-case one ("installerUSB" gives
// "installer-usb", "Toggle Sidebar" gives "toggle-sidebar").
[[nodiscard]] QString kebabCase(const QString &name);

} // namespace corbelan

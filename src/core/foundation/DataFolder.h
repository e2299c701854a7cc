#pragma once

#include <QString>

namespace corbelan {

// The user's application-data folder: Application Support on macOS, $XDG_DATA_HOME elsewhere.
[[nodiscard]] QString applicationSupportFolder();

// The program's data folder inside it: "Corbelan", or "Corbelan-Development" for development
// builds. Computing it creates nothing.
[[nodiscard]] QString dataFolder(bool development);

} // namespace corbelan

#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace corbelan {

// Shows a file or folder selected in the desktop's file manager. Returns at once with the
// sentence to show beside the control that asked when no file manager could be asked, else none.
using RevealFile = std::function<std::optional<QString>(const QString &path)>;

// Asks a running file manager over the session bus (org.freedesktop.FileManager1.ShowItems) to
// select the item; when none is running, or there is no session bus, opens the folder that holds
// it instead. Returns at once: false when no file manager could be asked, so the caller can say
// so. Main thread; never waits for the file manager.
bool revealInFileManager(const QString &path);

} // namespace corbelan

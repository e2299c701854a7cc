#pragma once

#include <QString>

#include <functional>

namespace corbelan {

// Shows a file or folder selected in the desktop's file manager. Returns at once; nothing is
// reported.
using RevealFile = std::function<void(const QString &path)>;

// Asks the file manager over the session bus (org.freedesktop.FileManager1.ShowItems) to select
// the item; when no file manager answers, or there is no session bus, opens the folder that holds
// it instead. Main thread; never blocks on the bus.
void revealInFileManager(const QString &path);

} // namespace corbelan

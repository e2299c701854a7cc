#pragma once

#include <QString>

#include <optional>

namespace corbelan {

// The file panels and the file-viewer call of the library's exports. The window side provides
// them; the model asks and never sees a widget. Called on the main thread.
class LibraryPanels
{
public:
    virtual ~LibraryPanels() = default;

    // A save panel for one file of `fileType` (an extension such as "csv"); none when cancelled.
    [[nodiscard]] virtual std::optional<QString> chooseSaveFile(const QString &title, const QString &suggestedName,
                                                                const QString &fileType) = 0;
    // A panel that picks one folder (new folders allowed); none when cancelled.
    [[nodiscard]] virtual std::optional<QString> chooseFolder(const QString &title, const QString &message,
                                                              const QString &prompt) = 0;
    // Shows `path` in the file viewer.
    virtual void reveal(const QString &path) = 0;
};

} // namespace corbelan

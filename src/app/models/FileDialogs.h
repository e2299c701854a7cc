#pragma once

#include <QString>

#include <optional>

namespace corbelan {

struct FolderRequest;
struct SaveFileRequest;

// The program's open and save panels. A panel of each kind opens in the folder where a panel of
// that kind was last answered during this run, else in the folder it prefers when that exists,
// else in the home folder: never in the process's working folder, which a person did not choose.
// Main thread only.
enum class FileDialogKind { SessionExport, PlanCopy, KitFolder, PatcherPackage };

// Where a panel of `kind` opens now.
[[nodiscard]] QString fileDialogStart(FileDialogKind kind, const std::optional<QString> &preferred = std::nullopt);
// Keeps where a panel of `kind` was answered: the chosen folder, or the folder of the chosen file.
void rememberFileDialogAnswer(FileDialogKind kind, const QString &chosen);

// A folder for a recovery kit.
[[nodiscard]] std::optional<QString> askForFolder(const FolderRequest &request);
// A file to save a patcher package to.
[[nodiscard]] std::optional<QString> askForSaveFile(const SaveFileRequest &request);
// A JSON file to export a performance session to, proposed under `proposedName`.
[[nodiscard]] std::optional<QString> askForSessionExportFile(const QString &proposedName, const QString &message);

} // namespace corbelan

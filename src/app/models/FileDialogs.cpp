#include "models/FileDialogs.h"

#include "models/PreflightServices.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>

namespace corbelan {

namespace {

// Where each kind of panel was last answered in this run.
QHash<FileDialogKind, QString> &answeredFolders()
{
    static QHash<FileDialogKind, QString> folders;
    return folders;
}

bool isFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// The panel's first selected path when it was accepted, remembered for its kind.
std::optional<QString> answerOf(QFileDialog &panel, FileDialogKind kind)
{
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = panel.selectedFiles().constFirst();
    rememberFileDialogAnswer(kind, chosen);
    return chosen;
}

} // namespace

QString fileDialogStart(FileDialogKind kind, const std::optional<QString> &preferred)
{
    const QString answered = answeredFolders().value(kind);
    if (isFolder(answered))
        return answered;
    if (preferred && isFolder(*preferred))
        return *preferred;
    return QDir::homePath();
}

void rememberFileDialogAnswer(FileDialogKind kind, const QString &chosen)
{
    if (chosen.isEmpty())
        return;
    answeredFolders().insert(kind, isFolder(chosen) ? QDir::cleanPath(chosen) : QFileInfo(chosen).absolutePath());
}

std::optional<QString> askForFolder(const FolderRequest &request)
{
    QFileDialog panel(QApplication::activeWindow(), request.title,
                      fileDialogStart(FileDialogKind::KitFolder, request.startFolder));
    panel.setObjectName(QStringLiteral("kit-folder-panel"));
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly, true);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    panel.setLabelText(QFileDialog::Accept, request.prompt);
    panel.setToolTip(request.message);
    panel.setAccessibleDescription(request.message);
    return answerOf(panel, FileDialogKind::KitFolder);
}

std::optional<QString> askForSaveFile(const SaveFileRequest &request)
{
    const QString start =
        QDir(fileDialogStart(FileDialogKind::PatcherPackage, request.startFolder)).filePath(request.proposedName);
    QFileDialog panel(QApplication::activeWindow(), request.title, start,
                      QStringLiteral("%1 (*.%2)").arg(request.suffix.toUpper(), request.suffix));
    panel.setObjectName(QStringLiteral("patcher-package-panel"));
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setFileMode(QFileDialog::AnyFile);
    panel.setDefaultSuffix(request.suffix);
    panel.setLabelText(QFileDialog::Accept, request.prompt);
    panel.setToolTip(request.message);
    panel.setAccessibleDescription(request.message);
    return answerOf(panel, FileDialogKind::PatcherPackage);
}

std::optional<QString> askForSessionExportFile(const QString &proposedName, const QString &message)
{
    QFileDialog panel(QApplication::activeWindow(), message,
                      QDir(fileDialogStart(FileDialogKind::SessionExport)).filePath(proposedName));
    panel.setObjectName(QStringLiteral("workbench-export-panel"));
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setNameFilter(QStringLiteral("JSON (*.json)"));
    panel.setDefaultSuffix(QStringLiteral("json"));
    return answerOf(panel, FileDialogKind::SessionExport);
}

} // namespace corbelan

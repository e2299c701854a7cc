/*
 * Asks for a save path or a folder with a Qt file dialog over one window, and hands local files to
 * the desktop to open. Both choosers block in exec() until the dialog closes and return no value
 * when it is cancelled.
 */
#include "views/library/DialogLibraryPanels.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QUrl>

namespace corbelan {

DialogLibraryPanels::DialogLibraryPanels(QWidget *window)
    : m_window(window)
{
}

std::optional<QString> DialogLibraryPanels::chooseSaveFile(const QString &title, const QString &suggestedName,
                                                           const QString &fileType)
{
    QFileDialog dialog(m_window, title, QDir::home().filePath(suggestedName));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A file type of "pdf" gives the filter "PDF (*.pdf)".
    dialog.setNameFilter(QStringLiteral("%1 (*.%2)").arg(fileType.toUpper(), fileType));
    // Completes a name typed without an extension: "report" comes back as "report.pdf" when the
    // file type is "pdf".
    dialog.setDefaultSuffix(fileType);
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

std::optional<QString> DialogLibraryPanels::chooseFolder(const QString &title, const QString &message,
                                                         const QString &prompt)
{
    QFileDialog dialog(m_window, title, QDir::homePath());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // The prompt becomes the text of the accept button.
    dialog.setLabelText(QFileDialog::Accept, prompt);
    dialog.setToolTip(message);
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

void DialogLibraryPanels::reveal(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace corbelan

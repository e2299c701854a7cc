/*
 * Supplies the on-screen versions of the two questions as lambdas that build a dialog, run it with
 * exec() and return only the answer. Since exec() blocks until the dialog closes, a caller gets
 * its answer from the same call, and the dialog lives just that long.
 */
#include "views/health/workbench/WorkbenchPrompts.h"

#include "models/PlainAlert.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace corbelan {

WorkbenchPrompts WorkbenchPrompts::standard()
{
    WorkbenchPrompts prompts;
    prompts.confirm = [](QWidget *parent, const QString &message, const QString &informative, const QString &first,
                         const QString &second) {
        QMessageBox alert(parent);
        alert.setWindowModality(Qt::ApplicationModal);
        alert.setIcon(QMessageBox::Warning);
        // The message names a session: shown as typed, never as markup.
        setPlainAlertText(alert, message, informative);
        QPushButton *act = alert.addButton(first, QMessageBox::DestructiveRole);
        QPushButton *cancel = alert.addButton(second, QMessageBox::RejectRole);
        // Pressing Enter at once declines, so the destructive button takes a deliberate choice.
        alert.setDefaultButton(cancel);
        alert.exec();
        return alert.clickedButton() == act;
    };
    prompts.rename = [](QWidget *parent, const QString &current) -> std::optional<QString> {
        QInputDialog alert(parent);
        alert.setWindowModality(Qt::ApplicationModal);
        alert.setLabelText(QStringLiteral("Rename session"));
        alert.setTextValue(current);
        alert.setOkButtonText(QStringLiteral("Rename"));
        alert.setCancelButtonText(QStringLiteral("Cancel"));
        if (auto *field = alert.findChild<QLineEdit *>())
            field->setMinimumSize(280, 24);
        if (alert.exec() != QDialog::Accepted)
            return std::nullopt;
        // Returned untouched, so it can be empty or equal to `current`; the caller has to deal
        // with both.
        return alert.textValue();
    };
    return prompts;
}

} // namespace corbelan

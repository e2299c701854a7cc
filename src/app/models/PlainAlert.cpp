#include "models/PlainAlert.h"

#include <QLabel>
#include <QMessageBox>

namespace corbelan {

void setPlainAlertText(QMessageBox &alert, const QString &text, const QString &informativeText)
{
    alert.setTextFormat(Qt::PlainText);
    alert.setText(text);
    alert.setInformativeText(informativeText);
    // The detail label is made on demand and does not follow the box's text format.
    if (auto *detail = alert.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"))) {
        detail->setTextFormat(Qt::PlainText);
        detail->setOpenExternalLinks(false);
    }
}

} // namespace corbelan

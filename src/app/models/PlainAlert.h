#pragma once

#include <QString>

class QMessageBox;

namespace corbelan {

// Sets an alert's message and detail as plain text. Both may carry a name the user typed or a
// drive or catalog gave, which a message box would otherwise read as markup when it looks like
// some (and render its images or links). It sits with the models because their system services
// (the preparation controller's questions) show alerts too.
void setPlainAlertText(QMessageBox &alert, const QString &text, const QString &informativeText = {});

} // namespace corbelan

#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace corbelan::testing {

// Writes `image` to screenshots/<name>.png in the build folder; a picture that cannot be written
// fails the generator that drew it.
void keepScreenshot(const QImage &image, const QString &name);

// Writes `widget` as it is drawn on screen.
void keepScreenshot(QWidget &widget, const QString &name);

// `name` for one appearance: "<name>-light" or "<name>-dark".
[[nodiscard]] QString inAppearance(const QString &name, bool dark);

} // namespace corbelan::testing

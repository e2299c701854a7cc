#pragma once

#include <QString>

class QVBoxLayout;
class QWidget;

namespace corbelan {

class ThemedLabel;

// The layout shared by the settings panes: a pane is a padded column; each row has its title on
// the left, right-aligned in a fixed width, and its content stacked on the right.
[[nodiscard]] QVBoxLayout *settingsPaneLayout(QWidget *pane);
// Adds a row titled `title` and returns the layout its content goes in.
[[nodiscard]] QVBoxLayout *addSettingsRow(QVBoxLayout *pane, const QString &title, QWidget *parent);
// A wrapping line of explanation below a control.
[[nodiscard]] ThemedLabel *settingsExplanation(const QString &text, QWidget *parent);

} // namespace corbelan

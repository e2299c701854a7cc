#pragma once

#include "design/Backdrop.h"

namespace corbelan {

class Preferences;
class RadioButton;

// The Appearance pane: the window appearance and whether technical details start expanded.
class AppearanceSettingsView final : public Backdrop
{
    Q_OBJECT

public:
    explicit AppearanceSettingsView(Preferences &preferences, QWidget *parent = nullptr);

private:
    void showAppearance();

    Preferences &m_preferences;
    QList<RadioButton *> m_choices;
};

} // namespace corbelan

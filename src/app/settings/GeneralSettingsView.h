#pragma once

#include "design/Backdrop.h"

namespace corbelan {

class AppModel;
class AppUpdating;
class NativeButton;
class NativeCheckbox;
class Preferences;

// The General pane: remembering the target per scenario, reading this Mac again, and updates.
// Without an updater the Updates row only offers the download page.
class GeneralSettingsView final : public Backdrop
{
    Q_OBJECT

public:
    GeneralSettingsView(AppModel &model, Preferences &preferences, AppUpdating *updater, QWidget *parent = nullptr);

    [[nodiscard]] NativeButton *rescanButton() const { return m_rescan; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    AppModel &m_model;
    AppUpdating *m_updater;
    NativeButton *m_rescan = nullptr;
    NativeButton *m_check = nullptr;
    NativeCheckbox *m_automatic = nullptr;
};

} // namespace corbelan

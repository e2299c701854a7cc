#pragma once

#include <QWidget>

class QComboBox;

namespace corbelan {

class AppModel;
class MenuPicker;

// A pop-up menu of every catalog release, bound to the app model's target: it shows the target
// and choosing an item asks the app model to assess that release. While no target is set it
// also offers "Choose macOS…". The installed release is marked "installed", or, where the
// picker chooses what an installer is made for, "running on this Mac" (nothing for a Mac typed
// in by hand). The menu is "assessment-target", named "macOS version to assess".
class TargetPicker final : public QWidget
{
    Q_OBJECT

public:
    // `model` must outlive the picker.
    explicit TargetPicker(AppModel &model, bool installerContext = false, QWidget *parent = nullptr);

    [[nodiscard]] QComboBox *menu() const;

private:
    void rebuild();
    void choose(int index);

    AppModel &m_model;
    bool m_installerContext = false;
    MenuPicker *m_menu = nullptr;
};

} // namespace corbelan

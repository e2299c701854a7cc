#pragma once

#include <QWidget>

class QComboBox;

namespace corbelan {

class AppModel;
class ScreenBinding;

// The macOS release the plan is assessed against: the catalog's releases, newest first, with
// the app model's target chosen and the release this Mac runs marked. It follows the app model's
// Mac and assessment families and refills the menu once per turn of the event loop when what it
// shows changed. Picking one asks the app model to assess it; the model's answer (it may refuse
// while an installer USB is being made) decides what stays chosen.
class TargetPicker final : public QWidget
{
    Q_OBJECT

public:
    // Where the picker chooses: the release to assess, or the one an installer is made for.
    enum class Context { Assessment, Installer };

    explicit TargetPicker(AppModel &model, Context context = Context::Assessment, QWidget *parent = nullptr);

    [[nodiscard]] QComboBox *menu() const { return m_menu; }

    // The item of `release`: "macOS" and its name, with the mark of the release this Mac runs
    // when `installed` (none for a hand-entered Mac in the installer context).
    [[nodiscard]] static QString itemText(const QString &release, bool installed, Context context, bool manual);

private:
    AppModel &m_model;
    Context m_context;
    QComboBox *m_menu = nullptr;
    ScreenBinding *m_binding = nullptr;
};

} // namespace corbelan

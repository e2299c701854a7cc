#pragma once

#include <QWidget>

class QComboBox;

namespace corbelan {

class AppModel;
class ScreenBinding;

// The macOS release the plan is assessed against: the catalog's releases, newest first, with
// the app model's target chosen. It follows the app model's assessment family and refills the
// menu once per turn of the event loop when the releases or the target changed. Picking one asks
// the app model to assess it; the model's answer (it may refuse while an installer USB is being
// made) decides what stays chosen.
class TargetPicker final : public QWidget
{
    Q_OBJECT

public:
    explicit TargetPicker(AppModel &model, QWidget *parent = nullptr);

    [[nodiscard]] QComboBox *menu() const { return m_menu; }

private:
    AppModel &m_model;
    QComboBox *m_menu = nullptr;
    ScreenBinding *m_binding = nullptr;
};

} // namespace corbelan

#pragma once

#include <QWidget>

class QComboBox;

namespace corbelan {

class AppModel;

// The macOS release the plan is assessed against: the catalog's releases, newest first, with
// the app model's target chosen. Picking one asks the app model to assess it; the model's answer
// (it may refuse while an installer USB is being made) decides what stays chosen.
class TargetPicker final : public QWidget
{
    Q_OBJECT

public:
    explicit TargetPicker(AppModel &model, QWidget *parent = nullptr);

    [[nodiscard]] QComboBox *menu() const { return m_menu; }

private:
    void fill();

    AppModel &m_model;
    QComboBox *m_menu = nullptr;
};

} // namespace corbelan

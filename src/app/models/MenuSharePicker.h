#pragma once

#include "models/SharePicking.h"

#include <QObject>
#include <QPointer>

class QMenu;

namespace corbelan {

// The share picker of a desktop without a system sharing service: a menu with "Open Folder"
// (the file manager shows the folder holding the page) and, where `xdg-email` is installed,
// "E-mail" (a new message with the page attached). Neither service says when the file has been
// taken, so a chosen service never reports back and the page stays until the program quits.
class MenuSharePicker final : public QObject, public SharePicking
{
    Q_OBJECT

public:
    static constexpr const char *kOpenFolder = "Open Folder";
    static constexpr const char *kEmail = "E-mail";

    MenuSharePicker();
    ~MenuSharePicker() override;

    void show(const QString &file, QWidget *anchor, SharePickerEvents &events) override;
    void close() override;

private:
    void choose(const QString &title);

    QPointer<QMenu> m_menu;
    QString m_file;
    SharePickerEvents *m_events = nullptr;
    bool m_chosen = false;
    bool m_dismissed = false;
};

} // namespace corbelan

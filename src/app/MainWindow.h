#pragma once

#include <QMainWindow>

namespace corbelan {

// The application's one main window.
class MainWindow final : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
};

} // namespace corbelan

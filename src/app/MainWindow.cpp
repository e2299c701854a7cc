#include "MainWindow.h"

namespace corbelan {

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("main-window"));
    setWindowTitle(QStringLiteral("Tessary"));
    resize(980, 700);
}

} // namespace corbelan

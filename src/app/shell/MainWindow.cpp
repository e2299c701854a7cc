/*
 * Turns window events into callbacks and signals: Escape and close requests go to replaceable
 * handlers, while resizes, showing, hiding and minimising are signalled after the base class has
 * dealt with them.
 */
#include "MainWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace corbelan {

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("main-window"));
    setWindowTitle(QStringLiteral("Tessary"));
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    // The modifiers must be exactly none, so Shift+Escape skips the handler. A handler that
    // answers false lets the key go on to QMainWindow.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_escapeHandler
        && m_escapeHandler()) {
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!m_closeHandler) {
        QMainWindow::closeEvent(event);
        return;
    }
    // Closing the main window is a quit request; the window stays until the quit is allowed.
    event->ignore();
    m_closeHandler();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    emit resized(width());
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    emit visibilityChanged(!isMinimized());
}

void MainWindow::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    emit visibilityChanged(false);
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Minimising need not hide the widget, so visibility is worked out afresh from both
    // conditions.
    if (event->type() == QEvent::WindowStateChange)
        emit visibilityChanged(isVisible() && !isMinimized());
}

} // namespace corbelan

#pragma once

#include <QMainWindow>

#include <functional>

namespace corbelan {

// The application's one main window. Escape goes to the escape handler before the standard
// behaviour; closing the window is a request that the close handler decides on (the window stays
// open until the application quits). Resizes and changes of visibility are reported.
class MainWindow final : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);

    // Answers whether it handled the key; nothing set means unhandled.
    void setEscapeHandler(std::function<bool()> handler) { m_escapeHandler = std::move(handler); }
    // Without a handler the window closes as usual.
    void setCloseHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }

signals:
    void resized(int width);
    // Whether any part of the window can be seen: shown and not minimised.
    void visibilityChanged(bool visible);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    std::function<bool()> m_escapeHandler;
    std::function<void()> m_closeHandler;
};

} // namespace corbelan

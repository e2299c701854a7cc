#pragma once

#include <QPointer>
#include <QScrollArea>

namespace corbelan {

// The vertical scroll view of a pane: no frame, no background of its own (the canvas behind it
// shows through), its content as wide as the view and as tall as its wrapped text needs, with
// the scroll bar shown while there is more to see.
//
// The focused control stays where the person sees it while content above it changes height
// without a redraw (a progress line that wraps, a mark of another size): once the content is laid
// out again the page scrolls by as much as the control moved. Scrolling, by the person or by the
// program, and a change of focus take the place anew.
class PaneScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit PaneScrollArea(QWidget *parent = nullptr);

    // Replaces the content, keeping the scroll position when `keepPosition` is set (as far as
    // the new content reaches) and starting at the top otherwise. The old content is deleted
    // later, so a control of it whose action caused the change finishes its event safely.
    void replaceContent(QWidget *content, bool keepPosition);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The focused control inside the content that can be followed, if any.
    [[nodiscard]] QWidget *followedControl() const;
    void notePlace();
    void keepPlace();

    QPointer<QWidget> m_followed;
    int m_followedTop = 0;
    bool m_keepQueued = false;
};

} // namespace corbelan

#pragma once

#include <QScrollArea>

namespace corbelan {

// The vertical scroll view of a pane: no frame, no background of its own (the canvas behind it
// shows through), its content as wide as the view and as tall as its wrapped text needs, with
// the scroll bar shown while there is more to see.
class PaneScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit PaneScrollArea(QWidget *parent = nullptr);

    // Replaces the content, keeping the scroll position when `keepPosition` is set (as far as
    // the new content reaches) and starting at the top otherwise. The old content is deleted
    // later, so a control of it whose action caused the change finishes its event safely.
    void replaceContent(QWidget *content, bool keepPosition);
};

} // namespace corbelan

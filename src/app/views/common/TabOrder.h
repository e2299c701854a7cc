#pragma once

#include <QList>

class QWidget;

namespace corbelan {

// Puts the Tab stops of `blocks` in the order the blocks stand (top to bottom), each block's own
// stops in the order the block gives them, with the first stop keeping its place in the window.
// A screen that keeps some blocks and builds others anew needs it: a widget made later joins the
// end of the window's Tab order, wherever it stands on screen.
void orderTabStops(const QList<QWidget *> &blocks);

} // namespace corbelan

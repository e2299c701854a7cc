#pragma once

class QLayout;

namespace corbelan {

// Empties a layout whose content is about to be built again: nested layouts are emptied too,
// and their widgets hidden at once and deleted once control returns to the event loop, since
// the press that led here may come from one of them.
void clearLayout(QLayout *layout);

// Shows at once the widgets of a layout built again (nested layouts' too) that the layout would
// show only on the next turn of the event loop, so a redraw can hand the focus to one of them.
// Widgets hidden on purpose stay hidden.
void showLaidOut(QLayout *layout);

} // namespace corbelan

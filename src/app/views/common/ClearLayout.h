#pragma once

class QLayout;

namespace corbelan {

// Empties a layout whose content is about to be built again: nested layouts are emptied too,
// and their widgets hidden at once and deleted once control returns to the event loop, since
// the press that led here may come from one of them.
void clearLayout(QLayout *layout);

} // namespace corbelan

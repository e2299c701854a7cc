#pragma once

#include "models/AppSection.h"

class QWidget;

namespace corbelan {

class AppModel;
class Preferences;

// The screen of one section, built afresh each time the detail area needs it.
[[nodiscard]] QWidget *makeSectionScreen(AppSection section, AppModel &model, Preferences &preferences,
                                         QWidget *parent);

} // namespace corbelan

#pragma once

#include <QAccessible>

class QWidget;

namespace corbelan {

// Makes Qt's accessibility layer describe the design system's widgets: controls report their
// role, value, state and press action; decorative drawings are hidden; summarised widgets are
// one element whose child widgets are ignored. Installed once, on first use.
void installDesignAccessibility();

// A drawing with nothing to tell assistive technology (glyphs, pips, artwork).
void markDecorative(QWidget *widget);

// One element with this role, named by its accessible name (or its label text); its child
// widgets are not separate elements.
void markSummarised(QWidget *widget, QAccessible::Role role);

} // namespace corbelan

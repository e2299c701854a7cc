#pragma once

#include "compat/engine/SourceReference.h"
#include "design/ReferenceLinks.h"

#include <QList>

namespace corbelan {

// The engine's sources as the design system's column of web links, in the given order.
[[nodiscard]] ReferenceLinks *sourceLinks(const QList<SourceReference> &sources, QWidget *parent = nullptr);

} // namespace corbelan

#pragma once

#include "foundation/MacFamily.h"

#include <QString>

#include <optional>

namespace corbelan {

namespace MacNaming {

// The catalog joins the names of models that share an identifier with " / ". Names that differ
// only in their year qualifier merge into one, the years in order and joined with " or ":
// "Mac mini (2020) / Mac mini (2018)" becomes "Mac mini (2018 or 2020)". Anything else comes
// back unchanged.
[[nodiscard]] QString display(const QString &name);

} // namespace MacNaming

// Which silhouette to draw: the identifier's prefix decides, else words in the name; generic
// when neither says.
[[nodiscard]] MacFamily macFamilyFrom(const std::optional<QString> &identifier, const std::optional<QString> &name);

} // namespace corbelan

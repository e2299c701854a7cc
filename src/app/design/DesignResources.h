#pragma once

namespace corbelan {

// Registers the design system's bundled images (symbols, the brand mark). The application code
// is a static library, whose resources are only linked in when something asks for them.
void ensureDesignResources();

} // namespace corbelan

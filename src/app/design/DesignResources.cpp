#include "design/DesignResources.h"

#include <QtGlobal>

// Declared at global scope: the resource initialiser is a global function.
static void registerDesignResources()
{
    Q_INIT_RESOURCE(design);
}

namespace corbelan {

void ensureDesignResources()
{
    static const bool registered = [] {
        registerDesignResources();
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace corbelan

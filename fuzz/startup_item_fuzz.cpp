/*
 * Parses the input as a property list and, when its root is a dictionary, builds a startup item
 * from it; the item is discarded, so only a failure along the way counts.
 */
#include "foundation/PropertyList.h"
#include "health/StartupItemsInventory.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// Startup items are property lists that any installer may have placed in the launch folders.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const std::optional<QVariant> parsed = corbelan::parsePropertyList(bytes);
    // The empty optional is ruled out before it is dereferenced. Roots such as arrays or strings
    // stop here because an item is built from a map.
    if (!parsed || parsed->metaType().id() != QMetaType::QVariantMap)
        return 0;
    const QSet<QString> running = {QStringLiteral("launchd")};
    (void)corbelan::StartupItemsInventory::item(parsed->toMap(), QStringLiteral("/Library/LaunchAgents/x.plist"),
                                                corbelan::StartupItem::Scope::Agent, running, nullptr);
    return 0;
}

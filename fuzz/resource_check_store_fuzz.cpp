/*
 * Places the input as the store's file, loads it and puts the loaded checks through their JSON
 * form.
 */
#include "RoundTrip.h"
#include "StoreFile.h"

#include "system/ResourceCheckStore.h"

#include <cstddef>
#include <cstdint>

using namespace corbelan;
using namespace corbelan::fuzz;

// The resource-check store's file as it is found on disk.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = placeStoreFile(QStringLiteral("ResourceChecks.json"),
                                        QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    // Nothing here catches an exception, so load has to answer damaged content with a value that
    // itself survives the round trip.
    const ResourceChecks checks = ResourceCheckStore(path).load();
    expectRoundTrip(checks, "ResourceChecks",
                    [](const QJsonObject &o) { return resourceChecksFromJson(JsonReader(o)); });
    return 0;
}

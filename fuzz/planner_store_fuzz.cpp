/*
 * Saves the input as a scenario file in the store folder, loads it through FilePlannerStore and
 * puts the restored progress through its JSON form.
 */
#include "RoundTrip.h"
#include "StoreFile.h"

#include "compat/plan/FilePlannerStore.h"
#include "compat/plan/PlanJson.h"
#include "compat/plan/PlannerContext.h"
#include "compat/plan/PlannerLoadResult.h"
#include "compat/plan/PlannerProgress.h"

#include <cstddef>
#include <cstdint>

using namespace corbelan;
using namespace corbelan::fuzz;

// A saved scenario file as the planner store finds it on disk.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Names the file and also fills the context below; both must use the same key for the load to
    // concern the file just written.
    const QString key = QStringLiteral("v1_detected_MacBookPro11-5_14");
    placeStoreFile(key + QStringLiteral(".json"),
                   QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    const FilePlannerStore store(storeFolder());
    PlannerContext context;
    context.key = key;
    context.revision = QStringLiteral("r");
    const PlannerLoadResult loaded = store.load(context);
    // Progress is checked only when the store says it restored something, so a refused file ends
    // the run normally.
    if (loaded.restored)
        expectRoundTrip(loaded.progress, "PlannerProgress",
                        [](const QJsonObject &o) { return plannerProgressFromJson(o); });
    return 0;
}

/*
 * Uses the same bytes twice. First they serve as the manifest of a CompatibilityService built with
 * the engine script from the source tree, and the models and releases it yields are put through
 * their JSON form. Then they are parsed as one JSON object and offered to the decoders of single
 * records. A refusal in the first part does not end the run, while one in the second does.
 */
#include "RoundTrip.h"

#include "compat/engine/CompatJson.h"
#include "compat/engine/CompatibilityService.h"
#include "compat/engine/MacModel.h"
#include "compat/engine/Release.h"
#include "compat/engine/ReviewedPatcherRelease.h"

#include <QByteArray>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace corbelan;
using namespace corbelan::fuzz;

namespace {

const QByteArray &engineScript()
{
    // Read on the first call and kept for the life of the process, so later inputs cost no file
    // access and the returned reference stays valid.
    static const QByteArray script = [] {
        QFile file(QStringLiteral(TESSARY_SOURCE_DIR "/resources/knowledge/engine.js"));
        // Stops at once when the script cannot be opened, since going on would test every manifest
        // against an empty script. The path is fixed when the fuzzer is built, so the source tree
        // must still be there when it runs.
        if (!file.open(QIODevice::ReadOnly))
            std::abort();
        return file.readAll();
    }();
    return script;
}

} // namespace

// The knowledge manifest, checked against the real engine script, and the catalog's records
// (Mac models, releases, reviewed patcher releases) as JSON objects.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    try {
        const CompatibilityService service(engineScript(), bytes);
        for (const MacModel &model : service.models())
            expectRoundTrip(model, "MacModel", [](const QJsonObject &o) { return macModelFromJson(o); });
        for (const Release &release : service.releases())
            expectRoundTrip(release, "Release", [](const QJsonObject &o) { return releaseFromJson(o); });
    } catch (const Error &) {
        // A manifest that does not match the script is refused.
    }

    // Reached whether or not the manifest was accepted, so input that is just one model or release
    // still gets to its decoder.
    QJsonObject object;
    try {
        object = parseJsonObject(bytes, QStringLiteral("input"));
    } catch (const Error &) {
        return 0;
    }
    decodeAndRoundTrip(object, "MacModel", [](const QJsonObject &o) { return macModelFromJson(o); });
    decodeAndRoundTrip(object, "Release", [](const QJsonObject &o) { return releaseFromJson(o); });
    decodeAndRoundTrip(object, "ReviewedPatcherRelease",
                       [](const QJsonObject &o) { return reviewedPatcherReleaseFromJson(o); });
    decodeAndRoundTrip(object, "CatalogModelSupport",
                       [](const QJsonObject &o) { return catalogModelSupportFromJson(JsonReader(o)); });
    return 0;
}

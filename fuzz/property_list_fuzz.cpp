#include "foundation/PropertyList.h"
#include "foundation/PropertyListLimits.h"
#include "kit/OpenCoreBuildInfo.h"

#include <QByteArray>
#include <QVariantList>
#include <QVariantMap>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// What was read stays within the limits whatever the input: no node deeper than 64, and no more
// nodes (dictionary keys included) than the input's size allows. Walked with a stack of its own.
void checkWithinLimits(const QVariant &root, qsizetype inputBytes)
{
    const corbelan::PropertyListLimits limits = corbelan::PropertyListLimits::forInput(inputBytes);
    quint64 nodes = 0;
    std::vector<std::pair<QVariant, int>> pending{{root, 0}};
    while (!pending.empty()) {
        const auto [value, depth] = std::move(pending.back());
        pending.pop_back();
        ++nodes;
        if (depth > corbelan::PropertyListLimits::kMaximumDepth || nodes > limits.nodes)
            std::abort();
        if (value.typeId() == QMetaType::QVariantList) {
            for (const QVariant &element : value.toList())
                pending.emplace_back(element, depth + 1);
        } else if (value.typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = value.toMap();
            nodes += quint64(map.size());
            for (const QVariant &element : map)
                pending.emplace_back(element, depth + 1);
        }
    }
}

} // namespace

// Property lists come from tools (tmutil, diskutil, pkgutil), the Time Machine preferences, every
// installer's Info.plist and the OpenCore configuration on a USB drive's EFI partition.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (const std::optional<QVariant> parsed = corbelan::parsePropertyList(bytes))
        checkWithinLimits(*parsed, bytes.size());
    (void)corbelan::OpenCoreBuildInfo::parse(bytes);
    return 0;
}

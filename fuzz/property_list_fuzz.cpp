#include "foundation/PropertyList.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// Property lists come from tools (tmutil, diskutil, pkgutil), the Time Machine preferences and
// every installer's Info.plist.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    (void)corbelan::parsePropertyList(bytes);
    return 0;
}

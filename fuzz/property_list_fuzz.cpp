#include "foundation/PropertyList.h"
#include "kit/OpenCoreBuildInfo.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// Property lists come from tools (tmutil, diskutil, pkgutil), the Time Machine preferences, every
// installer's Info.plist and the OpenCore configuration on a USB drive's EFI partition.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    (void)corbelan::parsePropertyList(bytes);
    (void)corbelan::OpenCoreBuildInfo::parse(bytes);
    return 0;
}

#include "kit/USBEvidence.h"

namespace corbelan {

const EnumTable<USBEvidence> &usbEvidenceTable()
{
    static const EnumTable<USBEvidence> table{
        {USBEvidence::found, "found"},
        {USBEvidence::missing, "missing"},
        {USBEvidence::unknown, "unknown"},
    };
    return table;
}

} // namespace corbelan

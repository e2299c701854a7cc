#include "foundation/USBEvidence.h"

namespace corbelan {

const EnumTable<USBEvidence> &usbEvidenceTable()
{
    static const EnumTable<USBEvidence> table{
        {USBEvidence::Found, "found"},
        {USBEvidence::Missing, "missing"},
        {USBEvidence::Unknown, "unknown"},
    };
    return table;
}

} // namespace corbelan

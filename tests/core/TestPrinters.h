#pragma once

#include "foundation/JsonCoding.h"
#include "system/HardwareProfile.h"
#include "system/SystemJson.h"

#include <QString>

#include <optional>
#include <ostream>

// Readable failure messages for the core's records and Qt values.

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace corbelan {

inline void PrintTo(const HardwareProfile &profile, std::ostream *out)
{
    *out << toCompactJson(toJson(profile)).toStdString();
}

} // namespace corbelan

#pragma once

#include "foundation/JsonCoding.h"
#include "system/HardwareProfile.h"
#include "system/SystemJson.h"
#include "system/TimeMachineStatus.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <ostream>

// Readable failure messages for the core's records and Qt values.

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QDateTime &dateTime, std::ostream *out)
{
    *out << dateTime.toString(Qt::ISODateWithMs).toStdString();
}
QT_END_NAMESPACE

namespace corbelan {

inline void PrintTo(const HardwareProfile &profile, std::ostream *out)
{
    *out << toCompactJson(toJson(profile)).toStdString();
}

inline void PrintTo(TimeMachineStatus::State state, std::ostream *out)
{
    *out << timeMachineStateTable().toRaw(state).toStdString();
}

inline void PrintTo(TimeMachineStatus::Freshness freshness, std::ostream *out)
{
    *out << timeMachineFreshnessTable().toRaw(freshness).toStdString();
}

inline void PrintTo(const TimeMachineDestination &destination, std::ostream *out)
{
    *out << toCompactJson(toJson(destination)).toStdString();
}

inline void PrintTo(const TimeMachineStatus &status, std::ostream *out)
{
    *out << toCompactJson(toJson(status)).toStdString();
}

} // namespace corbelan

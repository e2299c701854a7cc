#pragma once

#include "foundation/EnumTable.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace corbelan {

class JsonReader;

// One macOS update that Software Update offers.
struct AvailableMacOSUpdate
{
    QString title;
    QString version;
    std::optional<QString> build;    // taken from the offer's label
    std::optional<qint64> sizeBytes; // download size
    std::optional<bool> recommended; // absent when the tool says nothing
    bool needsRestart = false;

    bool operator==(const AvailableMacOSUpdate &) const = default;
};

// The answer of one Software Update check, kept with the system it was taken on.
struct MacOSUpdateStatus
{
    enum class State { UpToDate, UpdateAvailable, Unavailable };

    State state = State::Unavailable;
    QDateTime checkedAt;
    std::optional<QString> installedVersion;
    std::optional<QString> installedBuild;
    QList<AvailableMacOSUpdate> updates; // in display order
    std::optional<QString> message;      // what went wrong, for Unavailable

    // The updates within the installed major release, in stored order.
    [[nodiscard]] QList<AvailableMacOSUpdate> sameMajorUpdates() const;
    // Whether the status was taken on this version and build; absent equals only absent.
    [[nodiscard]] bool applies(const std::optional<QString> &version, const std::optional<QString> &build) const;

    bool operator==(const MacOSUpdateStatus &) const = default;
};

[[nodiscard]] const EnumTable<MacOSUpdateStatus::State> &macOSUpdateStateTable();

[[nodiscard]] QJsonObject toJson(const AvailableMacOSUpdate &update);
[[nodiscard]] AvailableMacOSUpdate availableMacOSUpdateFromJson(const JsonReader &reader);
[[nodiscard]] QJsonObject toJson(const MacOSUpdateStatus &status);
[[nodiscard]] MacOSUpdateStatus macOSUpdateStatusFromJson(const JsonReader &reader);

} // namespace corbelan

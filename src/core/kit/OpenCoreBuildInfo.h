#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace corbelan {

// What OpenCore Legacy Patcher recorded in an OpenCore configuration: the Mac model the EFI was
// built for and the patcher version that built it.
struct OpenCoreBuildInfo
{
    // The patcher's NVRAM vendor GUID, under which it stores the two values.
    static constexpr const char *oclpNVRAMGUID = "4D1FDA02-38C7-4A6A-9CC6-4BCCA8B30102";
    // A larger configuration file is not read at all.
    static constexpr qint64 kMaximumConfigurationBytes = 4'000'000;

    std::optional<QString> model;
    std::optional<QString> version;

    // Reads "EFI/OC/config.plist" under the EFI partition's mount folder; nothing when the file
    // is missing, empty, larger than the limit, unreadable or without either value.
    [[nodiscard]] static std::optional<OpenCoreBuildInfo> read(const QString &efiRoot);
    // The two values under NVRAM → Add → the patcher's GUID of a configuration property list.
    [[nodiscard]] static std::optional<OpenCoreBuildInfo> parse(const QByteArray &bytes);

    bool operator==(const OpenCoreBuildInfo &) const = default;
};

} // namespace corbelan

#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace corbelan {

class JsonReader;

// A full macOS installer app found in the Applications folder.
struct LocalInstaller
{
    QString path;                    // absolute path of the app; the record's identity
    QString name;                    // the app's file name without ".app"
    std::optional<QString> version;  // the macOS version it installs
    std::optional<qint64> sizeBytes; // size of its shared-support disk image

    // The number by which releases are identified: 14.4.1 gives 14, 10.15.7 gives 10.15.
    [[nodiscard]] std::optional<double> major() const { return majorOf(version); }

    // The one rule for a version's major. The text is split at "."; only pieces made wholly of
    // ASCII digits count as numbers ("nan", "inf", " 14" and "1e3" do not). The first number is
    // the major, except that a leading 10 takes the second number as its fraction ("10." and
    // that number, read back, so 10.10 gives 10.1). Nothing when no piece is a number, or when
    // the second number of a 10.x version is beyond the 64-bit range. Never non-finite.
    [[nodiscard]] static std::optional<double> majorOf(const std::optional<QString> &version);

    bool operator==(const LocalInstaller &) const = default;
};

[[nodiscard]] QJsonObject toJson(const LocalInstaller &installer);
[[nodiscard]] LocalInstaller localInstallerFromJson(const JsonReader &reader);

} // namespace corbelan

#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

namespace corbelan {

// One Mac kept in the library: a model, its installed macOS, a target and a name.
struct SavedMac
{
    QUuid id;
    QString label;
    // Apple model identifier, such as MacBookPro11,1.
    QString modelIdentifier;
    // Installed macOS as dotted numbers, such as 10.15.7.
    QString installedOS;
    // Target major: 10.13, 10.15, 11, 12 ...
    double targetMajor = 0;
    bool wasManuallyEntered = false;
    QDateTime savedAt;

    // Model, installed macOS and target: "MacBookPro11,1/10.15.7/12.0". The library holds at
    // most one record per identity.
    [[nodiscard]] QString identity() const;

    bool operator==(const SavedMac &) const = default;
};

} // namespace corbelan

#pragma once

#include "foundation/EnumTable.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace corbelan {

class JsonReader;

// The outcome of checking one package file against its reviewed offer: size, then SHA-256,
// then the installer signature.
struct PackageVerification
{
    // `Unavailable`: the step could not run or was skipped.
    enum class Check { Passed, Failed, Unavailable };

    Check size = Check::Unavailable;
    Check sha256 = Check::Unavailable;
    Check signature = Check::Unavailable;
    Check notarization = Check::Unavailable; // never Failed; plays no part in isVerified()
    std::optional<QString> actualSHA256;     // 64 lower-case hexadecimal digits, when computed
    std::optional<QString> signer;           // the signing certificate line the tool reported
    QDateTime checkedAt;

    [[nodiscard]] bool isVerified() const
    {
        return size == Check::Passed && sha256 == Check::Passed && signature == Check::Passed;
    }

    // The sentence that says why the package is not trusted; nothing when it is.
    [[nodiscard]] std::optional<QString> failureReason() const;

    bool operator==(const PackageVerification &) const = default;
};

[[nodiscard]] const EnumTable<PackageVerification::Check> &packageCheckTable();

[[nodiscard]] QJsonObject toJson(const PackageVerification &verification);
[[nodiscard]] PackageVerification packageVerificationFromJson(const JsonReader &reader);

} // namespace corbelan

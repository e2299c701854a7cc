#include "media/PackageVerification.h"

#include "foundation/JsonCoding.h"

namespace corbelan {

using Check = PackageVerification::Check;

const EnumTable<Check> &packageCheckTable()
{
    static const EnumTable<Check> table{
        {Check::Passed, "passed"},
        {Check::Failed, "failed"},
        {Check::Unavailable, "unavailable"},
    };
    return table;
}

std::optional<QString> PackageVerification::failureReason() const
{
    if (size == Check::Failed)
        return QStringLiteral("The file isn’t the size Dortania published.");
    if (sha256 == Check::Failed)
        return QStringLiteral("The file’s SHA-256 doesn’t match Dortania’s published digest.");
    if (signature == Check::Unavailable)
        return QStringLiteral("The package signature couldn’t be checked.");
    if (signature == Check::Failed)
        return QStringLiteral("The package isn’t signed by Dortania’s Developer ID.");
    if (size == Check::Unavailable || sha256 == Check::Unavailable)
        return QStringLiteral("The file couldn’t be read.");
    return std::nullopt;
}

QJsonObject toJson(const PackageVerification &verification)
{
    const auto &table = packageCheckTable();
    return JsonWriter()
        .setEnum(QStringLiteral("size"), verification.size, table)
        .setEnum(QStringLiteral("sha256"), verification.sha256, table)
        .setEnum(QStringLiteral("signature"), verification.signature, table)
        .setEnum(QStringLiteral("notarization"), verification.notarization, table)
        .setOptional(QStringLiteral("actualSHA256"), verification.actualSHA256)
        .setOptional(QStringLiteral("signer"), verification.signer)
        .set(QStringLiteral("checkedAt"), verification.checkedAt)
        .object();
}

PackageVerification packageVerificationFromJson(const JsonReader &reader)
{
    const auto &table = packageCheckTable();
    return {
        reader.enumeration(QStringLiteral("size"), table),
        reader.enumeration(QStringLiteral("sha256"), table),
        reader.enumeration(QStringLiteral("signature"), table),
        reader.enumeration(QStringLiteral("notarization"), table),
        reader.optionalString(QStringLiteral("actualSHA256")),
        reader.optionalString(QStringLiteral("signer")),
        reader.date(QStringLiteral("checkedAt")),
    };
}

} // namespace corbelan

#pragma once

#include "media/PackageVerification.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace corbelan {

class PackageSignatureChecking;
struct PatcherDownloadOffer;

// Checks package files against reviewed offers. Stateless; reads whole files and may wait for
// the signature tool, so never call it on the main thread.
class PackageVerifier final
{
public:
    PackageVerifier() = delete;

    // Size, then SHA-256 (the offer's digest compared without regard to case), then the signature
    // of the offer's team; the first step that does not pass ends the run. Never throws.
    // `streamedDigest`, when given, is the digest of exactly the bytes the caller itself wrote
    // into a private file it still holds; the file is then not read a second time.
    [[nodiscard]] static PackageVerification verify(const QString &packagePath, const PatcherDownloadOffer &offer,
                                                    const PackageSignatureChecking &signatures, const QDateTime &now,
                                                    const std::optional<QString> &streamedDigest = std::nullopt);

    // The lower-case SHA-256 of the file's contents, streamed; nothing when the file cannot be
    // opened or a read fails.
    [[nodiscard]] static std::optional<QString> sha256(const QString &path);
};

} // namespace corbelan

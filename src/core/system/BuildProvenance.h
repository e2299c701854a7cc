#pragma once

#include "platform/CodeSignatureChecking.h"

#include <QString>

#include <optional>

namespace corbelan {

// Where the running application came from, judged from its code signature.
struct BuildProvenance
{
    // Present for an application signed with a Developer ID; absent for a development build,
    // an unsigned or ad-hoc signed copy, or a signature that does not check out. The team is
    // always read from the signature, never stored.
    std::optional<DeveloperIDSignature> developerID;

    [[nodiscard]] static BuildProvenance development() { return {}; }
    [[nodiscard]] static BuildProvenance signedWith(QString team, bool notarized);

    // The provenance of the application bundle at `bundlePath`. A debug compile is always a
    // development build; nothing is inspected then. Never fails; any thread.
    [[nodiscard]] static BuildProvenance current(const QString &bundlePath, bool debugCompile,
                                                 const CodeSignatureChecking &signatures);

    [[nodiscard]] bool isDistribution() const { return developerID.has_value(); }
    // The line the About panel shows.
    [[nodiscard]] QString aboutLine() const;

    bool operator==(const BuildProvenance &) const = default;
};

} // namespace corbelan

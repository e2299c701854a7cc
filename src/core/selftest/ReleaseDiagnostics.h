#pragma once

#include "foundation/Error.h"
#include "system/HardwareProfile.h"
#include "system/PreparationFindings.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corbelan {

class CompatibilityService;
class HardwareScanning;
class PreparationScanning;

// The release self-test: the shipped knowledge package and the core run end to end without a
// window or the network. Eight hand-made Macs go through assessment, planning and the phone plan
// five times; answers go through the planner store and back; the phone plan and a complete
// recovery kit are written to a scratch folder and read back; this computer is read; detected
// preparation findings must reach only detected-mode plans. Every check is an invariant: the first
// that does not hold ends the run. Synchronous; the scratch folder is removed on every way out.
namespace ReleaseDiagnostics {

// Every check held.
struct Report
{
    bool passed = true;
    int checks = 48;
    qsizetype catalogModels = 0;
    QString knowledgeVersion;
    HardwareProfile liveProfile;
    QString liveStatus;
    bool networkRequired = false;
    PreparationFindings preparation;

    bool operator==(const Report &) const = default;
};

// An invariant that did not hold; the label names it.
class Failure : public Error
{
public:
    explicit Failure(const QString &label);
    [[nodiscard]] const QString &label() const noexcept { return m_label; }

private:
    QString m_label;
};

// The scratch folder's name is this prefix and a new upper-case UUID.
inline constexpr const char *kScratchPrefix = "Corbelan-release-check-";

// Where the run works and which engine it loads; the defaults are the system's temporary folder
// and the knowledge package of the core resource bundle.
struct Setting
{
    QString temporaryFolder;
    std::function<std::unique_ptr<CompatibilityService>()> engine;
};

// Runs every check and returns the report, or throws Failure or, unchanged, the error of the
// core operation that failed. `appBundle` is the program's own copy for the recovery kit.
[[nodiscard]] Report run(const HardwareScanning &scanner, const PreparationScanning &preparationScanner,
                         const std::optional<QString> &appBundle, const Setting &setting = {});

} // namespace ReleaseDiagnostics
} // namespace corbelan

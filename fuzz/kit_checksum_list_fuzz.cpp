#include "StoreFile.h"

#include "kit/OfflineKitIntegrityVerifier.h"

#include <QDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace corbelan;
using namespace corbelan::fuzz;

namespace {

// A kit folder with a plan, a guide and a package to list, made once for the run.
const QString &kitFolder()
{
    static const QString folder = [] {
        const QString kit = QDir(storeFolder()).filePath(QStringLiteral("kit"));
        QDir().mkpath(kit + QStringLiteral("/Tessary.app/bin"));
        for (const char *name :
             {"plan.html", "START HERE.html", "OpenCore-Patcher-2.4.1.pkg", "Tessary.app/bin/tessary"})
            (void)placeStoreFile(QStringLiteral("kit/") + QString::fromUtf8(name), QByteArray(name));
        return kit;
    }();
    return folder;
}

} // namespace

// A kit's SHA256SUMS as it is found on a drive: whatever it holds, the check answers a result
// whose figures agree with its outcome.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString kit = kitFolder();
    (void)placeStoreFile(QStringLiteral("kit/SHA256SUMS"),
                         QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    const OfflineKitIntegrity integrity = OfflineKitIntegrityVerifier::verify(kit);
    using Outcome = OfflineKitIntegrity::Outcome;
    const bool found = integrity.status == USBEvidence::Found;
    if (found != (integrity.outcome == Outcome::Verified) || integrity.listedFiles > 16
        || integrity.fileCount > integrity.listedFiles || integrity.explanation.isEmpty())
        std::abort();
    if (integrity.outcome == Outcome::Verified && integrity.fileCount != integrity.listedFiles)
        std::abort();
    return 0;
}

#pragma once

#include "compat/plan/InstallationGuideSnapshot.h"
#include "kit/KitWriteProgress.h"
#include "kit/OfflineKitContents.h"
#include "media/PatcherDownloadOffer.h"
#include "media/PatcherDownloadRecord.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace corbelan {

class KitFileCopying;

// The offline recovery kit: a folder with the plan page, "START HERE.html", the verified patcher
// package when the plan has one, a copy of the program, and "SHA256SUMS", which lists the plan,
// the package, the program's executable and the guide, in that order, as lines of the lower-case
// digest, two spaces and the path inside the kit, each ended by "\n".
namespace OfflineKit {

// The inputs of one kit.
struct Context
{
    QString modelName;
    QString modelId;
    QString currentOS;
    QString targetName;
    // Whether `targetName` names a release; without one it holds the engine's words for that.
    bool targetChosen = true;
    QString routeLabel;
    QString planHTML;
    QString planFileName;
    std::optional<PatcherDownloadRecord> patcher; // the saved, verified package
    std::optional<PatcherDownloadOffer> offer;    // the plan's reviewed package
    // The plan needs the patcher, and this version reviewed no package of its release.
    bool packageUnreviewed = false;
    QString knowledgeVersion;
    std::optional<QString> appBundle; // the program's copy to include (see KitAppSource)
    std::optional<QString> guideRoute;
    std::optional<InstallationGuideSnapshot> guideSnapshot;
    bool manualDestination = false;
    std::optional<QString> appVersion;

    // The saved record when the offer is present, the two digests agree (letter case aside) and
    // the record's file exists; otherwise nothing.
    [[nodiscard]] std::optional<PatcherDownloadRecord> includablePatcher() const;

    bool operator==(const Context &) const = default;
};

// "Tessary Recovery Kit – <model> – macOS <target> – yyyy-MM-dd" (local date), with every "/"
// and ":" replaced by "-"; without a chosen target the engine's words stand in for "macOS <target>".
[[nodiscard]] QString folderName(const Context &context, const QDateTime &date);

// The name write() gives a kit folder in a parent that already holds `number` - 1 of that name:
// the name itself, then "<name> 2", "<name> 3" and so on.
[[nodiscard]] QString numberedFolderName(const QString &name, int number);
// The first of those names for which `taken` answers false: the folder a write would make.
[[nodiscard]] QString freeFolderName(const QString &name, const std::function<bool(const QString &)> &taken);

// The package's file name inside the kit.
[[nodiscard]] QString packageFileName(const PatcherDownloadOffer &offer);

// Writes a kit folder inside `parentFolder`, named by folderName() or, when that is taken, with
// " 2", " 3" ... added. The inputs are checked before anything is created: a saved package that
// belongs to the offer but is missing, a link, or no longer of its verified size and digest (it is
// opened once and hashed whole), an app copy that is not this program, or a plan name that its
// checksum line would not name exactly (or that is too long to be written) throws OfflineKitError.
// The package is copied from the file so opened and hashed as it is copied: changed in place, cut
// short or moved from its place since, it throws the same OfflineKitError before the list names it.
// The app's executable is hashed on a thread of its own while it is copied. The plan, guide and
// list are written atomically and read back; SHA256SUMS is written last, so a kit that has it is
// whole.
// `progress` is called before each item and during the copies; answering false stops the write
// with KitCopyError::cancelledByPerson(). After the folder exists, any failure asks
// `mayRemovePartial` whether to remove the unfinished folder, then throws the first error.
// `isCancelled`, when given, is asked between the pieces of the package's first hash, before the
// folder exists; answering true throws KitCopyError::cancelledByPerson() with nothing made. Runs
// on the calling thread and calls the functions on it; never call it on the main thread.
[[nodiscard]] OfflineKitContents write(const Context &context, const QString &parentFolder, const QDateTime &now,
                                       const KitFileCopying &copier, const std::function<bool()> &mayRemovePartial,
                                       const std::function<bool(const KitWriteProgress &)> &progress,
                                       const std::function<bool()> &isCancelled = {});

} // namespace OfflineKit
} // namespace corbelan

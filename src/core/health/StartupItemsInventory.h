#pragma once

#include "health/StartupItem.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace corbelan {

class CodeSignatureChecking;
class ProcessTable;

// Who signed a startup item's program.
struct SignerSummary
{
    // The organisation of the signing certificate; "Apple" for Apple's own code.
    QString organization;
    // The code satisfies Apple's own-code requirement: the only way an item counts as Apple's.
    bool appleOwnCode = false;

    bool operator==(const SignerSummary &) const = default;
};

// One folder a scan looked in, and whether it was there.
struct StartupFolderCheck
{
    StartupItem::Scope scope = StartupItem::Scope::UserAgent;
    QString path;
    bool exists = false;

    bool operator==(const StartupFolderCheck &) const = default;
};

// What one scan found and where it looked.
struct StartupItemsScan
{
    QList<StartupItem> items;
    QList<StartupFolderCheck> folders;

    bool operator==(const StartupItemsScan &) const = default;
};

// Lists the launch agents and daemons in the three standard folders. It only reads: nothing is
// loaded, changed or removed. A scan is synchronous, keeps no state and may run on any thread.
class StartupItemsInventory final
{
public:
    // Who signed the program at a path; nullopt when that cannot be told.
    using Signer = std::function<std::optional<SignerSummary>(const QString &program)>;

    // Scans home/Library/LaunchAgents, root/Library/LaunchAgents and root/Library/LaunchDaemons,
    // in that order. `signatures` must outlive the inventory.
    StartupItemsInventory(const QString &home, const QString &root, const CodeSignatureChecking &signatures);

    [[nodiscard]] const QList<QPair<StartupItem::Scope, QString>> &folders() const { return m_folders; }

    // The short names of the processes running now, each cut to its first 15 bytes (the shorter of
    // the kernels' short names); empty when the process list cannot be read.
    [[nodiscard]] static QSet<QString> runningProcessNames(const ProcessTable &processes);

    // Every readable item of the folders, folder by folder, each in file-name order. Folders that
    // cannot be listed and files that cannot be read or parsed are left out. Never fails.
    [[nodiscard]] QList<StartupItem> scan(const QSet<QString> &runningNames) const;
    // The scan together with the folders it looked in, in scanning order.
    [[nodiscard]] StartupItemsScan check(const QSet<QString> &runningNames) const;

    // One item from a parsed file; missing or mistyped keys take their defaults.
    [[nodiscard]] static StartupItem item(const QVariantMap &plist, const QString &path, StartupItem::Scope scope,
                                          const QSet<QString> &runningNames, const Signer &signer);

    // Apple for code that satisfies Apple's own-code requirement; otherwise the organisation of a
    // signing certificate whose chain ends in Apple's root; otherwise nullopt.
    [[nodiscard]] static std::optional<SignerSummary> signer(const QString &program,
                                                             const CodeSignatureChecking &signatures);

    // Files of this size or more are never parsed.
    static constexpr qint64 kMaximumFileBytes = 262'144;

private:
    QList<QPair<StartupItem::Scope, QString>> m_folders;
    const CodeSignatureChecking &m_signatures;
};

} // namespace corbelan

#pragma once

#include "kit/OfflineKitIntegrity.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

namespace corbelan {

// Keeps the last checksum verification of each kit folder with a cheap fingerprint of its
// contents, and answers it only while the folder is the same directory on the same volume and
// nothing visible inside it was added, removed, resized, modified or replaced. The fingerprint is
// one walk of the folder (no file is opened) over at most 5,000 visible entries; hidden names are
// skipped, which is safe because the verifier never accepts a hidden name in a checksum list, and
// a link that stays inside the kit counts with its target, hidden or not, as the verifier reads it.
// A kit with a file that a process maps shared can change with no trace in its fingerprint: while
// that lasts it is verified afresh each time and nothing is kept. Each call looks at the processes'
// mappings at most once, and only once it has a fingerprint; that costs a read of every process's
// mappings, so no call belongs on the main thread except invalidate() and the forgets. Shared
// across threads: the lock guards only the entries, never a walk or a verification.
class RecoveryKitVerificationCache final
{
public:
    using VolumeIdentity = std::function<std::optional<QString>(const QString &path)>;
    using Verify = std::function<OfflineKitIntegrity(const QString &folder)>;

    // A folder with more visible entries than this has no fingerprint and is never cached.
    static constexpr int kMaximumEntries = 5000;

    // `volumeIdentity` names the volume that holds a path (nothing when unknown); `verify` checks a
    // kit folder, by default with OfflineKitIntegrityVerifier::verify; `processes` is where the
    // processes' mappings are listed (`<pid>/maps`).
    explicit RecoveryKitVerificationCache(VolumeIdentity volumeIdentity, Verify verify = {},
                                          QString processes = QStringLiteral("/proc"));

    // Records `result` for `folder` as it is now; a folder without a fingerprint, or mapped shared,
    // keeps what it had.
    void store(const OfflineKitIntegrity &result, const QString &folder);
    // The stored result while the folder still has the stored fingerprint and volume and no process
    // maps its files shared.
    [[nodiscard]] std::optional<OfflineKitIntegrity> result(const QString &folder) const;
    // The stored result, or a new verification that is stored; nothing when the folder has no
    // fingerprint or changed while it was verified. A kit mapped shared is verified afresh and not
    // stored. Call it off the main thread.
    [[nodiscard]] std::optional<OfflineKitIntegrity> verifyIfNeeded(const QString &folder);
    // Runs `verify` over the folder now and answers its result; the result is stored only when the
    // folder had the same fingerprint before and after it ran and the check was not stopped, so a
    // change made while it hashed is never cached as verified. Call it off the main thread.
    [[nodiscard]] OfflineKitIntegrity verifyAndStore(const QString &folder, const Verify &verify);

    void invalidate();
    void forget(const QString &folder);
    // Drops every entry of the volume with this identity; called when it is unmounted.
    void forgetVolume(const QString &identity);

    // The key of a folder: its absolute path with "." and ".." removed, links not followed.
    [[nodiscard]] static QString key(const QString &folder);

private:
    struct State
    {
        QString fingerprint;
        std::optional<QString> volume;
        // The file numbers of the files the fingerprint covers.
        QSet<quint64> files;
    };

    struct Entry
    {
        QString fingerprint;
        std::optional<QString> volume;
        OfflineKitIntegrity result;

        [[nodiscard]] bool describes(const State &state) const
        {
            return state.fingerprint == fingerprint && state.volume == volume;
        }
    };

    [[nodiscard]] std::optional<State> stateOf(const QString &folder) const;
    // Whether a process maps one of the state's files shared.
    [[nodiscard]] bool isMapped(const State &state) const;
    [[nodiscard]] std::optional<Entry> entryFor(const QString &folder) const;
    void keep(const QString &folder, const State &state, const OfflineKitIntegrity &result);

    VolumeIdentity m_volumeIdentity;
    Verify m_verify;
    QString m_processes;
    mutable std::mutex m_lock;
    QHash<QString, Entry> m_entries;
};

} // namespace corbelan

#pragma once

#include <QString>
#include <QVariantMap>

#include <chrono>
#include <optional>

namespace corbelan {

// The user's settings as one JSON object in a file, where the system has no user-defaults store
// of its own. Read once when it opens and kept in memory; every change stays in effect in memory
// and is pending until a sync() writes it, merged over what the file holds by then.
//
// A sync holds "<file>.lock" with flock() while it reads and replaces the file, so two writers
// never lose each other's keys. It waits for a lock another writer holds at most `lockWait` (and
// after such a wait only tries it, until a write gets through), takes
// a lock file whose writer is gone at once (no living process holds its flock), and opens there
// only a regular file, never through a link and never waiting on a FIFO: a folder, a FIFO, a link
// or a file it may not open at the lock's place fails the sync at once. The file itself is read
// as StoreFile reads; a file whose JSON is damaged or too large is kept aside by the next write,
// while one that cannot be read at all (not a regular file, a link, no permission) is never
// replaced. Not thread-safe: one thread at a time.
class SettingsFile final
{
public:
    enum class Failure {
        Unreadable,   // the file is there but can't be read, so it is not replaced
        Unwritable,   // the file or its folder can't be written
        Locked,       // another writer held the lock for the whole wait
        LockUnusable, // something other than a lock file we may open is at the lock's place
    };

    static constexpr qint64 kMaximumBytes = qint64{4} * 1024 * 1024;
    static constexpr std::chrono::milliseconds kLockWait{1000};

    explicit SettingsFile(QString path, std::chrono::milliseconds lockWait = kLockWait);

    [[nodiscard]] const QString &path() const { return m_path; }
    [[nodiscard]] QString lockPath() const { return m_path + QStringLiteral(".lock"); }

    // Invalid when the key holds nothing.
    [[nodiscard]] QVariant value(const QString &key) const { return m_values.value(key); }
    [[nodiscard]] bool contains(const QString &key) const { return m_values.contains(key); }
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);

    // Writes the pending changes over what the file holds now and takes in what other writers
    // saved meanwhile. Nothing pending reads the file only. On failure the changes stay pending
    // and in effect, and the file is as it was.
    [[nodiscard]] std::optional<Failure> sync();

private:
    struct Contents;
    [[nodiscard]] Contents readFile() const;
    [[nodiscard]] std::optional<Failure> write();

    QString m_path;
    std::chrono::milliseconds m_lockWait;
    bool m_lockWasHeld = false;
    QVariantMap m_values;
    // Key → the value it was set to, or an invalid QVariant for a removal.
    QVariantMap m_pending;
};

} // namespace corbelan

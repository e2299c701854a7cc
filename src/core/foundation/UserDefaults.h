#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace corbelan {

// The user-defaults store. On macOS it is the platform's own; elsewhere a JSON file, so that
// numbers and Booleans read back as numbers and Booleans rather than as text. A file that cannot
// be read is kept aside as <file>.unreadable-<UUID> when the store opens, never overwritten; a
// lock file whose owner is gone is taken over at once. Every change is written at once; a write
// that fails (a read-only or full disk, a folder in place of the file, no permission) leaves the
// file as it was, keeps the change in memory and is reported. Not thread-safe: use one instance
// from one thread.
class UserDefaults final
{
public:
    // The application's store (organisation "Corbelan", application "Tessary").
    UserDefaults();
    // A store in the given JSON file; tests and tools use this to stay out of the user's store.
    explicit UserDefaults(const QString &jsonFile);
    ~UserDefaults();
    UserDefaults(const UserDefaults &) = delete;
    UserDefaults &operator=(const UserDefaults &) = delete;

    // Invalid when the key holds nothing.
    [[nodiscard]] QVariant value(const QString &key) const;
    [[nodiscard]] bool contains(const QString &key) const;
    // Each writes at once; a failure is reported through saveFailure() and the observer.
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    // Writes pending changes and reads changes made by other processes. Answers the sentence
    // saying that settings can't be saved and where, or nothing when they were saved.
    [[nodiscard]] std::optional<QString> sync();
    // The failure of the last write, or nothing when it saved.
    [[nodiscard]] const std::optional<QString> &saveFailure() const { return m_saveFailure; }
    // Called when saveFailure() changes: once when writing starts failing, once when it recovers.
    void setSaveFailureObserver(std::function<void(const std::optional<QString> &)> observer);
    [[nodiscard]] QString fileName() const;

    // Deletes the lock file at `lockFile` when no living process holds it (the settings lock is
    // held with flock for as long as its owner lives). A kill can leave an empty lock file, which
    // the settings layer would otherwise wait out for about 30 s before every write. True when a
    // lock was taken over.
    static bool takeOverStaleLock(const QString &lockFile);

private:
    void open(const std::function<std::unique_ptr<QSettings>()> &make);
    void clearStaleLock() const;

    std::function<std::unique_ptr<QSettings>()> m_make;
    std::unique_ptr<QSettings> m_settings;
    std::optional<QString> m_saveFailure;
    std::function<void(const std::optional<QString> &)> m_observer;
};

} // namespace corbelan

#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace corbelan {

// The user-defaults store. On macOS it is the platform's own; elsewhere a JSON file
// (SettingsFile), so that numbers and Booleans read back as numbers and Booleans rather than as
// text. A file that cannot be read is never overwritten: a damaged one is kept aside as
// <file>.unreadable-<UUID> by the next write, and one that cannot be read at all stays as it is
// and is not written. Every change is written at once; a write that fails (a read-only or full
// disk, a folder, FIFO or link in place of the file or of its lock, a lock held by another
// writer for longer than a second) leaves the file as it was, keeps the change in memory and is
// reported. No write waits longer than that for the lock. Not thread-safe: use one instance from
// one thread.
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

    // Where the application's store lives on systems without a store of their own:
    // "Corbelan/Tessary.json" in the user's configuration folder.
    [[nodiscard]] static QString defaultFile();

    class Store;

private:
    std::unique_ptr<Store> m_store;
    std::optional<QString> m_saveFailure;
    std::function<void(const std::optional<QString> &)> m_observer;
};

} // namespace corbelan

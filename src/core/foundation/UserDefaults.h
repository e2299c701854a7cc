#pragma once

#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

namespace corbelan {

// The user-defaults store. On macOS it is the platform's own; elsewhere a JSON file, so that
// numbers and Booleans read back as numbers and Booleans rather than as text. Not thread-safe:
// use one instance from one thread.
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
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    // Writes pending changes and reads changes made by other processes.
    void sync();

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace corbelan

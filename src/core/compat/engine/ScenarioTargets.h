#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace corbelan {

class UserDefaults;

// The target macOS major that the user chose, per scenario key: always for this run, and across
// launches in the user defaults when the caller's preference allows it. Only keys of the form
// "target_v1_<detected|manual>_<1 to 100 ASCII letters, digits or underscores>" are ever
// remembered or looked up; anything else, and any major that is not finite, is ignored. Nothing
// here fails. Main thread only.
class ScenarioTargets final
{
public:
    // Reads nothing yet; `defaults` must outlive the instance.
    explicit ScenarioTargets(UserDefaults &defaults);

    // The user-defaults key of the persisted map of keys to majors.
    [[nodiscard]] static QString storageKey();

    // This run's choice for `key`, else, when `remember` allows, the persisted one.
    [[nodiscard]] std::optional<double> selection(const std::optional<QString> &key, bool remember) const;
    // Remembers `major` for this run and, when `remember` is true, in the user defaults. The
    // persisted map holds at most 256 keys: beyond that a new key is kept for this run only.
    void select(double major, const std::optional<QString> &key, bool remember);

private:
    UserDefaults &m_defaults;
    QHash<QString, double> m_session;
};

} // namespace corbelan

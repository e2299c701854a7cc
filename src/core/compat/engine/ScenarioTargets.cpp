/*
 * Remembers which macOS major was chosen for a scenario key, in two layers: a hash for this run
 * and one map in the user defaults. A choice goes into the hash first and reaches the defaults
 * only when the caller allows it; a lookup asks the layers in the same order. Both paths check the
 * key before touching either layer.
 */
#include "ScenarioTargets.h"

#include "foundation/TextValidation.h"
#include "foundation/UserDefaults.h"

#include <QVariantMap>

#include <cmath>

namespace corbelan {
namespace {

// Keeps the persisted dictionary small enough to read and rewrite whole on every change.
constexpr qsizetype kMaximumPersistedTargets = 256;

bool isValidKey(const std::optional<QString> &key)
{
    // The pattern has no anchors of its own, so the whole-text match is left to matchesWhole.
    static const QRegularExpression pattern(QStringLiteral("target_v1_(detected|manual)_[A-Za-z0-9_]{1,100}"));
    return key && matchesWhole(pattern, *key);
}

// Accepts numeric types only. QVariant would also convert a text such as "14" or a bool to a
// double, and neither counts as a stored major here.
std::optional<double> numberIn(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double: {
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return std::nullopt;
        return number;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

ScenarioTargets::ScenarioTargets(UserDefaults &defaults)
    : m_defaults(defaults)
{
}

QString ScenarioTargets::storageKey()
{
    return QStringLiteral("scenarioTargets.v1");
}

std::optional<double> ScenarioTargets::selection(const std::optional<QString> &key, bool remember) const
{
    if (!isValidKey(key))
        return std::nullopt;
    // This run's choice wins even when `remember` is false; the flag only opens the persisted
    // layer.
    if (const auto found = m_session.constFind(*key); found != m_session.constEnd())
        return *found;
    if (!remember)
        return std::nullopt;
    const QVariant stored = m_defaults.value(storageKey());
    if (stored.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap targets = stored.toMap();
    const auto found = targets.constFind(*key);
    if (found == targets.constEnd())
        return std::nullopt;
    return numberIn(*found);
}

void ScenarioTargets::select(double major, const std::optional<QString> &key, bool remember)
{
    if (!isValidKey(key) || !std::isfinite(major))
        return;
    // Stored before the flag and the size limit are looked at, so the choice holds for this run
    // whichever return follows.
    m_session.insert(*key, major);
    if (!remember)
        return;
    // The whole map is read, changed and written back, because the defaults hold it as one value.
    // A stored value that is not a map is replaced by a new one.
    const QVariant stored = m_defaults.value(storageKey());
    // Entries other code put in the map stay where they are.
    QVariantMap targets = stored.typeId() == QMetaType::QVariantMap ? stored.toMap() : QVariantMap();
    // With 256 entries a new key stops here, while a key already in the map is still updated,
    // since that leaves the size at 256.
    if (targets.size() >= kMaximumPersistedTargets && !targets.contains(*key))
        return;
    targets.insert(*key, major);
    m_defaults.setValue(storageKey(), targets);
}

} // namespace corbelan

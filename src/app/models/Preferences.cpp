/*
 * Loads the settings from the user-defaults store into members, tolerating missing or wrongly
 * typed values, and writes changes back through the setters. A setter updates its member, emits
 * its signal and then writes, so a slot already reads the new value while the store still holds
 * the old one. The last section is the exception: it has no member and goes to the store on each
 * call. The store's save failures are passed on as a signal through an observer that lives as long
 * as the object.
 */
#include "models/Preferences.h"

#include "foundation/EnumTable.h"
#include "foundation/UserDefaults.h"

#include <QMetaType>
#include <QVariant>

namespace corbelan {
namespace {

QString keyText(const char *key)
{
    return QString::fromLatin1(key);
}

// The store's own Boolean reading: a Boolean as it is, a number when it is not zero, and the
// texts "true", "yes" or a non-zero integer in any letter case.
bool storeBoolean(const QVariant &value)
{
    // Examples: the number 0.5 and the text “ 2 ” are true, while “0” and “1.5” are false, since
    // text must parse as a whole integer. A missing value has no matching type and ends in the
    // default branch as false.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toDouble() != 0;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
            || text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
            return true;
        bool isNumber = false;
        const qlonglong number = text.toLongLong(&isNumber);
        return isNumber && number != 0;
    }
    default:
        return false;
    }
}

// Only a stored Boolean counts; anything else gives the fallback.
bool storedBooleanOr(const QVariant &value, bool fallback)
{
    // Stricter than storeBoolean(): a stored text “true” or number 1 gives the fallback, as a
    // missing key does.
    return value.typeId() == QMetaType::Bool ? value.toBool() : fallback;
}

} // namespace

const EnumTable<Preferences::Appearance> &Preferences::appearanceTable()
{
    // Used in both directions, by the constructor to read the stored text and by setAppearance()
    // to write it, so a new appearance needs a row here as well as a place in the list and a
    // title.
    static const EnumTable<Appearance> table{
        {Appearance::System, "system"},
        {Appearance::Light, "light"},
        {Appearance::Dark, "dark"},
    };
    return table;
}

QList<Preferences::Appearance> Preferences::allAppearances()
{
    return {Appearance::System, Appearance::Light, Appearance::Dark};
}

QString Preferences::title(Appearance appearance)
{
    switch (appearance) {
    case Appearance::System:
        return QStringLiteral("Match System");
    case Appearance::Light:
        return QStringLiteral("Light");
    case Appearance::Dark:
        return QStringLiteral("Dark");
    }
    return {};
}

Preferences::Preferences(std::shared_ptr<UserDefaults> defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(std::move(defaults))
{
    Q_ASSERT(m_defaults);
    const QVariant appearance = m_defaults->value(keyText(kAppearanceKey));
    // Unknown text becomes System, and a value that is not text leaves the member at its initial
    // System.
    if (appearance.typeId() == QMetaType::QString)
        m_appearance = appearanceTable().fromRaw(appearance.toString()).value_or(Appearance::System);
    m_showTechnicalDetails = storeBoolean(m_defaults->value(keyText(kShowTechnicalDetailsKey)));
    m_reopenLastSection = storedBooleanOr(m_defaults->value(keyText(kReopenLastSectionKey)), false);
    // The fallback is true, so targets are remembered until the user turns this off.
    m_rememberTarget = storedBooleanOr(m_defaults->value(keyText(kRememberTargetKey)), true);
    // The callback holds a plain pointer to this object, which is why the destructor has to remove
    // it.
    m_defaults->setSaveFailureObserver(
        [this](const std::optional<QString> &failure) { emit saveFailureChanged(failure); });
}

Preferences::~Preferences()
{
    // The store is shared and may outlive this object; without this, a later save failure would
    // call into a destroyed object.
    m_defaults->setSaveFailureObserver({});
}

std::optional<QString> Preferences::saveFailure() const
{
    return m_defaults->saveFailure();
}

std::unique_ptr<Preferences> Preferences::makeDefault()
{
    return std::make_unique<Preferences>(std::make_shared<UserDefaults>());
}

void Preferences::setAppearance(Appearance appearance)
{
    m_appearance = appearance;
    emit appearanceChanged(appearance);
    m_defaults->setValue(keyText(kAppearanceKey), appearanceTable().toRaw(appearance));
}

void Preferences::setShowTechnicalDetails(bool show)
{
    m_showTechnicalDetails = show;
    emit showTechnicalDetailsChanged(show);
    // Writes the member, not the argument: if a slot sets the opposite value during the signal,
    // that later choice is the one written last.
    m_defaults->setValue(keyText(kShowTechnicalDetailsKey), m_showTechnicalDetails);
}

void Preferences::setReopenLastSection(bool reopen)
{
    m_reopenLastSection = reopen;
    emit reopenLastSectionChanged(reopen);
    m_defaults->setValue(keyText(kReopenLastSectionKey), m_reopenLastSection);
}

void Preferences::setRememberTarget(bool remember)
{
    m_rememberTarget = remember;
    emit rememberTargetChanged(remember);
    m_defaults->setValue(keyText(kRememberTargetKey), m_rememberTarget);
}

std::optional<QString> Preferences::lastSection() const
{
    if (!m_reopenLastSection)
        return std::nullopt;
    // Read from the store at each call, and a value that is not text counts as no section.
    const QVariant stored = m_defaults->value(keyText(kLastSectionKey));
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    return stored.toString();
}

void Preferences::setLastSection(const std::optional<QString> &section)
{
    // Stored even while reopening is off, so turning it on later offers the section set most
    // recently.
    if (section)
        m_defaults->setValue(keyText(kLastSectionKey), *section);
    else
        m_defaults->remove(keyText(kLastSectionKey));
}

} // namespace corbelan

#pragma once

#include "design/DesktopAppearance.h"

#include <QVariant>

class QDBusVariant;

namespace corbelan {

// The freedesktop settings portal's colour scheme (0 no preference, 1 dark, 2 light) as a
// dark preference; nullopt for no preference, another number or a value of another type.
[[nodiscard]] std::optional<bool> prefersDarkFromColorScheme(const QVariant &portalValue);
// The desktop's "enable-animations" switch, inverted; nullopt when the value is not a Boolean.
[[nodiscard]] std::optional<bool> reducesMotionFromAnimations(const QVariant &portalValue);

// Reads the desktop's appearance from the settings portal on the session bus and follows its
// changes. Without a session bus or a portal it states no preference and full motion.
class PortalDesktopAppearance final : public DesktopAppearance
{
    Q_OBJECT

public:
    explicit PortalDesktopAppearance(QObject *parent = nullptr);

    [[nodiscard]] std::optional<bool> prefersDark() const override { return m_prefersDark; }
    [[nodiscard]] bool reducesMotion() const override { return m_reducesMotion; }

private slots:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    [[nodiscard]] static QVariant read(const QString &group, const QString &key);

    std::optional<bool> m_prefersDark;
    bool m_reducesMotion = false;
};

} // namespace corbelan

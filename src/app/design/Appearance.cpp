#include "design/Appearance.h"

#include "design/DesktopAppearance.h"
#include "design/Theme.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace corbelan {

AppearancePreference appearancePreferenceFromRaw(const QString &raw)
{
    if (raw == QLatin1String("light"))
        return AppearancePreference::Light;
    if (raw == QLatin1String("dark"))
        return AppearancePreference::Dark;
    return AppearancePreference::System;
}

bool paletteLooksDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightnessF() < palette.color(QPalette::WindowText).lightnessF();
}

Appearance::Appearance(std::unique_ptr<DesktopAppearance> desktop, QObject *parent)
    : QObject(parent)
{
    // The palette is the fallback for desktops that state no colour scheme.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    setDesktop(std::move(desktop));
}

Appearance::~Appearance() = default;

Appearance &Appearance::shared()
{
    static Appearance *const instance = new Appearance(makeDesktopAppearance(), QCoreApplication::instance());
    return *instance;
}

void Appearance::setPreference(AppearancePreference preference)
{
    m_preference = preference;
    reevaluate();
}

bool Appearance::reducesMotion() const
{
    return m_desktop && m_desktop->reducesMotion();
}

QColor Appearance::resolve(const DynamicColor &color) const
{
    return color.resolved(m_isDark);
}

void Appearance::setDesktop(std::unique_ptr<DesktopAppearance> desktop)
{
    m_desktop = std::move(desktop);
    if (m_desktop)
        connect(m_desktop.get(), &DesktopAppearance::changed, this, &Appearance::reevaluate);
    reevaluate();
}

bool Appearance::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
        reevaluate();
    return QObject::eventFilter(watched, event);
}

void Appearance::reevaluate()
{
    bool dark = false;
    switch (m_preference) {
    case AppearancePreference::Light:
        dark = false;
        break;
    case AppearancePreference::Dark:
        dark = true;
        break;
    case AppearancePreference::System: {
        const std::optional<bool> desktopDark = m_desktop ? m_desktop->prefersDark() : std::nullopt;
        dark = desktopDark.has_value() ? *desktopDark
                                       : qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                             && paletteLooksDark(QGuiApplication::palette());
        break;
    }
    }
    if (dark == m_isDark)
        return;
    m_isDark = dark;
    emit darkChanged(m_isDark);
}

} // namespace corbelan

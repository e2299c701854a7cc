#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QPalette;

namespace corbelan {

class DesktopAppearance;
struct DynamicColor;

// The "appearance" preference: follow the desktop, or force light or dark.
enum class AppearancePreference { System, Light, Dark };

// "light" and "dark" force an appearance; anything else reads as following the system.
[[nodiscard]] AppearancePreference appearancePreferenceFromRaw(const QString &raw);

// True when a palette's window colour is darker than its text colour.
[[nodiscard]] bool paletteLooksDark(const QPalette &palette);

// The one theme object: it decides whether the program is drawn light or dark and tells every
// control when that changes. For "system" it follows the desktop's colour-scheme setting and,
// where the desktop states none, the lightness of the application palette. Main thread only.
class Appearance final : public QObject
{
    Q_OBJECT

public:
    explicit Appearance(std::unique_ptr<DesktopAppearance> desktop, QObject *parent = nullptr);
    ~Appearance() override;

    // The process-wide instance every control follows, reading this system's desktop.
    [[nodiscard]] static Appearance &shared();

    [[nodiscard]] AppearancePreference preference() const { return m_preference; }
    void setPreference(AppearancePreference preference);

    [[nodiscard]] bool isDark() const { return m_isDark; }
    [[nodiscard]] bool reducesMotion() const;
    [[nodiscard]] QColor resolve(const DynamicColor &color) const;

    // Replaces where the desktop's settings come from (the composition root and tests).
    void setDesktop(std::unique_ptr<DesktopAppearance> desktop);

signals:
    // Emitted once per switch between light and dark, after isDark() has changed.
    void darkChanged(bool isDark);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reevaluate();

    std::unique_ptr<DesktopAppearance> m_desktop;
    AppearancePreference m_preference = AppearancePreference::System;
    bool m_isDark = false;
};

} // namespace corbelan

#pragma once

#include <QObject>

#include <memory>
#include <optional>

namespace corbelan {

// What the desktop says about appearance: its preferred colour scheme and whether it asks
// programs to reduce motion. The real source reads the freedesktop settings portal; the fixed
// one answers set values (tests, and systems without any such setting).
class DesktopAppearance : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // true for a dark preference, false for a light one, nullopt when the desktop states none.
    [[nodiscard]] virtual std::optional<bool> prefersDark() const = 0;
    [[nodiscard]] virtual bool reducesMotion() const = 0;

signals:
    void changed();
};

// The desktop's own source on this system.
[[nodiscard]] std::unique_ptr<DesktopAppearance> makeDesktopAppearance();

} // namespace corbelan

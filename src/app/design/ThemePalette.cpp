#include "design/ThemePalette.h"

#include "design/Appearance.h"

#include <QPointer>
#include <QWidget>

namespace corbelan {

QPalette themedPalette(QPalette base, const DynamicColor &fill)
{
    const Appearance &appearance = Appearance::shared();
    const QColor text = appearance.resolve(Theme::Color::text);
    base.setColor(QPalette::Window, appearance.resolve(fill));
    base.setColor(QPalette::WindowText, text);
    base.setColor(QPalette::Text, text);
    base.setColor(QPalette::ButtonText, text);
    base.setColor(QPalette::Button, appearance.resolve(Theme::Color::surface));
    base.setColor(QPalette::Base, appearance.resolve(Theme::Color::surface));
    base.setColor(QPalette::AlternateBase, appearance.resolve(Theme::Color::canvas));
    base.setColor(QPalette::Highlight, appearance.resolve(Theme::Color::accent));
    base.setColor(QPalette::HighlightedText, appearance.resolve(Theme::Color::nsDynamic(0xFFFFFF, 0xFFFFFF)));
    base.setColor(QPalette::PlaceholderText, appearance.resolve(Theme::Color::secondaryText));
    base.setColor(QPalette::ToolTipBase, appearance.resolve(Theme::Color::surface));
    base.setColor(QPalette::ToolTipText, text);
    base.setColor(QPalette::Disabled, QPalette::Text, appearance.resolve(Theme::Color::secondaryText));
    base.setColor(QPalette::Disabled, QPalette::WindowText, appearance.resolve(Theme::Color::secondaryText));
    base.setColor(QPalette::Disabled, QPalette::ButtonText, appearance.resolve(Theme::Color::secondaryText));
    return base;
}

void followThemePalette(QWidget *widget, const DynamicColor &fill)
{
    const auto apply = [guard = QPointer<QWidget>(widget), fill] {
        if (guard)
            guard->setPalette(themedPalette(guard->palette(), fill));
    };
    apply();
    QObject::connect(&Appearance::shared(), &Appearance::darkChanged, widget, apply);
}

} // namespace corbelan

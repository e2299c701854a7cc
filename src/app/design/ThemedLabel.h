#pragma once

#include "design/Theme.h"

#include <QLabel>

namespace corbelan {

// Text in one of the theme's type roles and colours; it recolours itself when the appearance
// switches. Wrapping text takes the height its lines need; selectable text can be selected
// with the mouse and the keyboard.
class ThemedLabel final : public QLabel
{
    Q_OBJECT

public:
    enum class Wrap { Off, On };
    enum class Selection { Off, On };

    ThemedLabel(const QString &text, const QFont &font, const DynamicColor &color, Wrap wrap = Wrap::On,
                QWidget *parent = nullptr, Selection selection = Selection::Off);

    [[nodiscard]] const DynamicColor &color() const { return m_color; }
    void setColor(const DynamicColor &color);

private:
    void applyColor();

    DynamicColor m_color;
};

} // namespace corbelan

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

    // Layouts ask with the width they offer, which may be more than the label's maximum width:
    // the height is that of the lines at the width the label will really have.
    [[nodiscard]] int heightForWidth(int width) const override;
    void setColor(const DynamicColor &color);

private:
    void applyColor();

    DynamicColor m_color;
};

} // namespace corbelan

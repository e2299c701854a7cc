#include "design/ThemedLabel.h"

#include "design/Appearance.h"

#include <algorithm>

namespace corbelan {

ThemedLabel::ThemedLabel(const QString &text, const QFont &font, const DynamicColor &color, Wrap wrap, QWidget *parent,
                         Selection selection)
    : QLabel(text, parent)
    , m_color(color)
{
    setFont(font);
    setTextFormat(Qt::PlainText);
    setWordWrap(wrap == Wrap::On);
    // Text starts at the top: a label given more height than its lines need keeps them there.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (selection == Selection::On)
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    applyColor();
    connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { applyColor(); });
}

int ThemedLabel::heightForWidth(int width) const
{
    return QLabel::heightForWidth(std::min(width, maximumWidth()));
}

void ThemedLabel::setColor(const DynamicColor &color)
{
    m_color = color;
    applyColor();
}

void ThemedLabel::applyColor()
{
    QPalette palette = this->palette();
    const QColor color = Appearance::shared().resolve(m_color);
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    setPalette(palette);
}

} // namespace corbelan

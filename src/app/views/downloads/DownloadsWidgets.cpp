/*
 * Assembles small labels and rows from the marks, fonts and colours passed in. Each widget is
 * created under the given parent, which then owns it, so the caller only has to place the result
 * in a layout. `glyphLine` and `spinnerLine` build finished rows named by their text, while
 * `rowIn` goes through `holding` to give the caller an empty row to fill.
 */
#include "views/downloads/DownloadsWidgets.h"

#include "design/DesignAccessibility.h"
#include "design/Spinner.h"
#include "design/StatusGlyph.h"
#include "design/ThemedLabel.h"
#include "views/common/PaneLayout.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corbelan {

ThemedLabel *supportingLabel(const QString &text, QWidget *parent, const QString &identifier)
{
    return textLabel(text, Theme::Font::supporting(), Theme::Color::secondaryText, parent, identifier);
}

QWidget *glyphLine(GlyphMark mark, Tone tone, int glyphSize, const QString &text, const QFont &font,
                   const DynamicColor &color, const QString &identifier, QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setObjectName(identifier);
    QHBoxLayout *layout = rowLayout(Theme::Space::s);
    line->setLayout(layout);
    auto *glyph = new StatusGlyph(mark, tone, glyphSize, line);
    // The glyph's middle sits on the middle of the text's first line.
    const int lineHeight = QFontMetrics(font).height();
    glyph->setContentsMargins(0, 0, 0, 0);
    auto *glyphFrame = new QWidget(line);
    // The top margin is half the leftover height: a 12-pixel glyph beside a 16-pixel line moves
    // down by 2. A glyph taller than the line gets 0 instead of a negative margin.
    QVBoxLayout *glyphLayout = stacked(glyphFrame, 0, QMargins(0, std::max(0, (lineHeight - glyphSize) / 2), 0, 0));
    glyph->setParent(glyphFrame);
    glyphLayout->addWidget(glyph);
    // Top alignment keeps the glyph at the first line when the text wraps onto several.
    layout->addWidget(glyphFrame, 0, Qt::AlignTop);
    auto *label = textLabel(text, font, color, line);
    label->setAccessibleName(text);
    layout->addWidget(label, 1);
    line->setAccessibleName(text);
    return line;
}

QWidget *spinnerLine(int spinnerSize, const QString &text, const QFont &font, const QString &identifier,
                     QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setObjectName(identifier);
    line->setAccessibleName(text);
    QHBoxLayout *layout = rowLayout(Theme::Space::s);
    line->setLayout(layout);
    auto *spinner = new Spinner(line);
    spinner->setFixedSize(spinnerSize, spinnerSize);
    markDecorative(spinner);
    layout->addWidget(spinner, 0, Qt::AlignVCenter);
    layout->addWidget(textLabel(text, font, Theme::Color::text, line), 1, Qt::AlignVCenter);
    return line;
}

QWidget *holding(QLayout *layout, QWidget *parent, const QString &identifier)
{
    auto *owner = new QWidget(parent);
    owner->setObjectName(identifier);
    // The new widget takes over the layout and becomes the parent of the widgets already placed in
    // it, so `layout` must not be installed on another widget.
    owner->setLayout(layout);
    return owner;
}

QHBoxLayout *rowIn(QWidget *&owner, int spacing, QWidget *parent, const QString &identifier)
{
    QHBoxLayout *layout = rowLayout(spacing);
    owner = holding(layout, parent, identifier);
    return layout;
}

} // namespace corbelan

#pragma once

#include "design/NativeButton.h"
#include "views/common/PaneStyles.h"

#include <QMargins>
#include <QWidget>

#include <functional>

class QFont;
class QHBoxLayout;
class QVBoxLayout;

namespace corbelan {

class ThemedLabel;
struct DynamicColor;

// The layout pieces every pane is built from: stacks and rows without margins of their own,
// wrapping labels, the pane's column and the settings panes' titled rows.

// A vertical stack that lays out `owner`: `spacing` between its items, `margins` around them.
[[nodiscard]] QVBoxLayout *stacked(QWidget *owner, int spacing, const QMargins &margins = {});
// A horizontal row without margins, to be added to another layout.
[[nodiscard]] QHBoxLayout *rowLayout(int spacing);
// A vertical column without margins, to be added to another layout or set on a widget.
[[nodiscard]] QVBoxLayout *columnLayout(int spacing);

// A label that wraps to its width; the identifier becomes its object name.
[[nodiscard]] ThemedLabel *textLabel(const QString &text, const QFont &font, const DynamicColor &color, QWidget *parent,
                                     const QString &identifier = {});
// A wrapping label in the text colour that assistive technology reads as a heading.
[[nodiscard]] ThemedLabel *headingLabel(const QString &text, const QFont &font, QWidget *parent,
                                        const QString &identifier = {});

// `content` at its own height at the top of whatever height it is given, inside `padding`.
[[nodiscard]] QWidget *topAligned(QWidget *content, const QMargins &padding = {});
// `content` at most `maximumWidth` wide at the leading side of the width it is given.
[[nodiscard]] QWidget *leadingColumn(QWidget *content, int maximumWidth);

// The layout of every pane's scrolling content: padded, at most the style's maximum width wide,
// and centred in a wider window; it shrinks with a narrower one. Compact panes get less room
// above.
class PaneColumn final : public QWidget
{
    Q_OBJECT

public:
    enum class Top { Standard, Compact };

    PaneColumn(QWidget *content, Top top, QWidget *parent = nullptr,
               const PaneColumnStyle &style = PaneColumnStyle::standard());

    [[nodiscard]] QWidget *column() const { return m_column; }

private:
    QWidget *m_column = nullptr;
};

// The layout of a pane of titled rows: padded, the rows one below the other.
[[nodiscard]] QVBoxLayout *titledRowsLayout(QWidget *pane, const TitledRowsStyle &style = TitledRowsStyle::standard());
// Adds a row titled `title` (right-aligned in the title column) and returns the layout its
// content goes in.
[[nodiscard]] QVBoxLayout *addTitledRow(QVBoxLayout *pane, const QString &title, QWidget *parent,
                                        const TitledRowsStyle &style = TitledRowsStyle::standard());
// A wrapping line of explanation below a row's control.
[[nodiscard]] ThemedLabel *explanationLabel(const QString &text, QWidget *parent,
                                            const TitledRowsStyle &style = TitledRowsStyle::standard());

// A button kept at its natural size, so a row never stretches it.
[[nodiscard]] NativeButton *fixedButton(const QString &title, NativeButton::Role role, const QString &identifier,
                                        std::function<void()> action, QWidget *parent, bool enabled = true);

} // namespace corbelan

/*
 * Provides the building blocks panes are put together from: bare layouts, labels, width-limited
 * columns, titled rows and buttons. Ownership differs between them: stacked installs its layout on
 * a widget, while rowLayout and columnLayout return parentless layouts that the caller has to
 * place. topAligned and leadingColumn take over their content and return a frame that has no
 * parent yet. For titled rows, the layout from titledRowsLayout is passed to addTitledRow once per
 * row.
 */
#include "views/common/PaneLayout.h"

#include "design/DesignAccessibility.h"
#include "design/ThemedLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corbelan {

QVBoxLayout *stacked(QWidget *owner, int spacing, const QMargins &margins)
{
    // The owner must not have a layout yet, as Qt does not install a second one.
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

QHBoxLayout *rowLayout(int spacing)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

QVBoxLayout *columnLayout(int spacing)
{
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

ThemedLabel *textLabel(const QString &text, const QFont &font, const DynamicColor &color, QWidget *parent,
                       const QString &identifier)
{
    auto *label = new ThemedLabel(text, font, color, ThemedLabel::Wrap::On, parent);
    label->setObjectName(identifier);
    return label;
}

ThemedLabel *headingLabel(const QString &text, const QFont &font, QWidget *parent, const QString &identifier)
{
    ThemedLabel *label = textLabel(text, font, Theme::Color::text, parent, identifier);
    markSummarised(label, QAccessible::Heading);
    return label;
}

QWidget *topAligned(QWidget *content, const QMargins &padding)
{
    auto *frame = new QWidget;
    QVBoxLayout *layout = stacked(frame, 0, padding);
    layout->addWidget(content);
    // The stretch takes the spare height, so the content stays at the top.
    layout->addStretch(1);
    return frame;
}

QWidget *leadingColumn(QWidget *content, int maximumWidth)
{
    auto *frame = new QWidget;
    content->setParent(frame);
    content->setMaximumWidth(maximumWidth);
    auto *layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The content grows first, up to its limit, and the stretch gets the rest: a limit of 600 in a
    // frame 900 wide leaves 300 at the trailing side.
    layout->addWidget(content, 1);
    layout->addStretch(0);
    return frame;
}

PaneColumn::PaneColumn(QWidget *content, Top top, QWidget *parent, const PaneColumnStyle &style)
    : QWidget(parent)
    , m_column(new QWidget(this))
{
    m_column->setObjectName(QStringLiteral("pane-column"));
    // The limit includes the padding: with a maximum of 800 and 30 on each side, the content gets
    // at most 740.
    m_column->setMaximumWidth(style.maximumWidth);
    m_column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    const int topPadding = top == Top::Compact ? style.compactTopPadding : style.topPadding;
    QVBoxLayout *columnLayout = stacked(
        m_column, 0, QMargins(style.horizontalPadding, topPadding, style.horizontalPadding, style.bottomPadding));
    columnLayout->addWidget(content);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // This stretch and the one after the column share equally what the column cannot use, which
    // centres it: a maximum of 800 in a pane of 1000 leaves 100 on each side.
    layout->addStretch(0);
    layout->addWidget(m_column, 1);
    layout->addStretch(0);
}

QVBoxLayout *titledRowsLayout(QWidget *pane, const TitledRowsStyle &style)
{
    return stacked(pane, style.spacing, QMargins(style.padding, style.padding, style.padding, style.padding));
}

QVBoxLayout *addTitledRow(QVBoxLayout *pane, const QString &title, QWidget *parent, const TitledRowsStyle &style)
{
    QHBoxLayout *row = rowLayout(style.rowSpacing);
    auto *label = new ThemedLabel(title, style.titleFont, style.titleColor, ThemedLabel::Wrap::Off, parent);
    // The fixed title width makes the contents of rows with the same style start at the same
    // place.
    label->setFixedWidth(style.titleWidth);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    row->addWidget(label, 0, Qt::AlignTop);
    auto *content = new QVBoxLayout;
    content->setSpacing(style.contentSpacing);
    row->addLayout(content, 1);
    pane->addLayout(row);
    // The returned layout already sits in the row, so the caller only fills it.
    return content;
}

ThemedLabel *explanationLabel(const QString &text, QWidget *parent, const TitledRowsStyle &style)
{
    return new ThemedLabel(text, style.explanationFont, style.explanationColor, ThemedLabel::Wrap::On, parent);
}

NativeButton *fixedButton(const QString &title, NativeButton::Role role, const QString &identifier,
                          std::function<void()> action, QWidget *parent, bool enabled)
{
    auto *button = new NativeButton(title, role, identifier, std::move(action), parent);
    button->setEnabled(enabled);
    // Holds the button at its size hint in both directions, so a roomy layout does not stretch it.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace corbelan

/*
 * Builds the pieces of a settings pane: a padded column, titled rows added to it, and wrapping
 * explanation text, with measures taken from SettingsStyle.
 */
#include "SettingsLayout.h"

#include "design/Styles.h"
#include "design/ThemedLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corbelan {

QVBoxLayout *settingsPaneLayout(QWidget *pane)
{
    const SettingsStyle &style = SettingsStyle::standard();
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(style.padding, style.padding, style.padding, style.padding);
    layout->setSpacing(style.spacing);
    return layout;
}

QVBoxLayout *addSettingsRow(QVBoxLayout *pane, const QString &title, QWidget *parent)
{
    const SettingsStyle &style = SettingsStyle::standard();
    auto *row = new QHBoxLayout;
    row->setSpacing(style.rowSpacing);
    auto *label = new ThemedLabel(title, Theme::Font::body(), Theme::Color::text, ThemedLabel::Wrap::Off, parent);
    // The same width for each title makes the content of all rows start at one vertical line,
    // whatever the title's length.
    label->setFixedWidth(style.titleWidth);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    row->addWidget(label, 0, Qt::AlignTop);
    auto *content = new QVBoxLayout;
    content->setSpacing(style.contentSpacing);
    // Stretch 1 against the title's 0 gives the content all the width left over.
    row->addLayout(content, 1);
    pane->addLayout(row);
    return content;
}

ThemedLabel *settingsExplanation(const QString &text, QWidget *parent)
{
    return new ThemedLabel(text, Theme::Font::supporting(), Theme::Color::secondaryText, ThemedLabel::Wrap::On, parent);
}

} // namespace corbelan

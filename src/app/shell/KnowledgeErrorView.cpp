/*
 * Lays out a fixed error message and a retry button in a column of limited width, centred in the
 * space available. The text is set once at construction, so a different message needs a new view.
 * Retrying is left entirely to the callback passed in, which is handed on to the button.
 */
#include "KnowledgeErrorView.h"

#include "design/NativeButton.h"
#include "design/StatusGlyph.h"
#include "design/ThemedLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corbelan {

KnowledgeErrorView::KnowledgeErrorView(const QString &message, std::function<void()> retry, QWidget *parent)
    : QWidget(parent)
{
    const RootViewStyle &style = RootViewStyle::standard();
    auto *column = new QWidget(this);
    column->setMaximumWidth(style.errorColumnWidth);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(style.padding, style.padding, style.padding, style.padding);
    stack->setSpacing(style.errorSpacing);
    stack->addWidget(new StatusGlyph(GlyphMark::Cross, Tone::Critical, style.errorGlyphSize, column), 0, Qt::AlignLeft);
    auto *heading = new ThemedLabel(QStringLiteral("Tessary can’t assess compatibility right now"),
                                    Theme::Font::verdict(), Theme::Color::text, ThemedLabel::Wrap::On, column);
    heading->setObjectName(QStringLiteral("knowledge-error"));
    stack->addWidget(heading);
    stack->addWidget(new ThemedLabel(message, Theme::Font::body(), Theme::Color::text, ThemedLabel::Wrap::On, column));
    stack->addWidget(new ThemedLabel(
        QStringLiteral("No compatibility result or upgrade recommendation is shown while the local knowledge "
                       "package is unavailable. Nothing on this Mac was changed."),
        Theme::Font::body(), Theme::Color::secondaryText, ThemedLabel::Wrap::On, column));
    // The callback is moved into the button, so `retry` must not be used after this point.
    m_retry = new NativeButton(QStringLiteral("Try Again"), NativeButton::Role::Primary,
                               QStringLiteral("retry-knowledge"), std::move(retry), column);
    stack->addWidget(m_retry, 0, Qt::AlignLeft);

    auto *centre = new QVBoxLayout(this);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addStretch(1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // With stretches of 1, 100 and 1 the column gets about 98% of a narrow row. Once it reaches
    // its maximum width, the two outer stretches share the rest equally and keep it centred.
    row->addWidget(column, 100);
    row->addStretch(1);
    centre->addLayout(row);
    centre->addStretch(1);
}

} // namespace corbelan

/*
 * Builds a static waiting screen: a brand mark above a spinner with its label, centred by equal
 * stretches above and below. It holds no state and has no link to the reading it stands for, so
 * its owner must replace it when the reading ends.
 */
#include "LoadingView.h"

#include "design/BrandMark.h"
#include "design/DesignAccessibility.h"
#include "design/Spinner.h"
#include "design/ThemedLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corbelan {

LoadingView::LoadingView(QWidget *parent)
    : QWidget(parent)
{
    const RootViewStyle &style = RootViewStyle::standard();
    setObjectName(QStringLiteral("loading"));
    // One string serves as both the accessible name and the visible label, so the two cannot drift
    // apart.
    const QString text = QStringLiteral("Reading this Mac…");
    setAccessibleName(text);
    markSummarised(this, QAccessible::StatusBar);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(style.padding, style.padding, style.padding, style.padding);
    stack->setSpacing(style.loadingSpacing);
    stack->addStretch(1);
    stack->addWidget(new BrandMark(style.brandMarkSize, this), 0, Qt::AlignHCenter);
    auto *line = new QHBoxLayout;
    line->setSpacing(style.inlineSpacing);
    auto *spinner = new Spinner(this);
    spinner->setFixedSize(style.spinnerSize, style.spinnerSize);
    line->addWidget(spinner);
    line->addWidget(new ThemedLabel(text, Theme::Font::bodyMedium(), Theme::Color::text, ThemedLabel::Wrap::Off, this));
    stack->addLayout(line);
    // A layout's alignment can be set only once it is inside the parent layout, so this has to
    // follow addLayout().
    stack->setAlignment(line, Qt::AlignHCenter);
    stack->addStretch(1);
}

} // namespace corbelan

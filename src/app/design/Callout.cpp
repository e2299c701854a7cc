#include "design/Callout.h"

#include "design/StatusGlyph.h"
#include "design/ThemedLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corbelan {

Callout::Callout(Tone tone, GlyphMark mark, const QString &title, const std::optional<QString> &message,
                 const std::optional<QString> &identifier, QWidget *actions, QWidget *parent, const CalloutStyle &style)
    : SurfacePanel(tone, parent)
    , m_title(new ThemedLabel(title, style.titleFont, style.textColor, ThemedLabel::Wrap::On, this))
{
    m_title->setObjectName(identifier.value_or(QString()));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(style.padding, style.padding, style.padding, style.padding);
    row->setSpacing(style.spacing);

    auto *glyph = new StatusGlyph(mark, tone, style.glyphSize, this);
    auto *glyphColumn = new QVBoxLayout;
    glyphColumn->setContentsMargins(0, style.glyphTopPadding, 0, 0);
    glyphColumn->addWidget(glyph);
    glyphColumn->addStretch(1);
    row->addLayout(glyphColumn);

    auto *text = new QVBoxLayout;
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(style.textSpacing);
    text->addWidget(m_title);
    if (message) {
        m_message = new ThemedLabel(*message, style.messageFont, style.textColor, ThemedLabel::Wrap::On, this);
        text->addWidget(m_message);
    }
    // A row of buttons keeps its natural width; actions that wrap text take the column's width,
    // since the column's height is worked out for that width and a narrower block would be cut.
    if (actions)
        text->addWidget(actions, 0, actions->hasHeightForWidth() ? Qt::Alignment() : Qt::AlignLeft);
    row->addLayout(text, 1);
}

} // namespace corbelan

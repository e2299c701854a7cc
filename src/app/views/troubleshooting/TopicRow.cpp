#include "views/troubleshooting/TopicRow.h"

#include "design/DesignAccessibility.h"
#include "design/ThemedLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace corbelan {

TopicRow::TopicRow(const QString &title, Note note, const QString &identifierPrefix, std::function<void()> action,
                   QWidget *parent, const TopicRowStyle &style)
    : InteractiveControl(parent)
    , m_style(style)
    , m_title(new ThemedLabel(title, style.titleFont, style.titleColor, ThemedLabel::Wrap::On, this))
    , m_chevron(
          new ThemedLabel(QStringLiteral("›"), style.chevronFont, style.chevronColor, ThemedLabel::Wrap::Off, this))
{
    setObjectName(identifierPrefix + title);
    setAccessibleName(title);
    setAction(std::move(action));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setSelectionRole(SelectionRole::Selectable);

    auto *titles = new QVBoxLayout;
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(m_style.titleSpacing);
    titles->addWidget(m_title);
    if (note == Note::ModelNote) {
        m_note = new ThemedLabel(QStringLiteral("Includes a model note"), m_style.noteFont, m_style.noteColor,
                                 ThemedLabel::Wrap::On, this);
        titles->addWidget(m_note);
    }
    markDecorative(m_chevron);
    // The row takes every click, wherever it lands.
    for (QWidget *part : {static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_chevron)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (m_note)
        m_note->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(m_style.horizontalPadding, m_style.verticalPadding, m_style.horizontalPadding,
                               m_style.verticalPadding);
    layout->setSpacing(m_style.spacing);
    layout->addLayout(titles, 1);
    layout->addSpacing(m_style.spacing);
    layout->addWidget(m_chevron, 0, Qt::AlignVCenter);
}

QColor TopicRow::fillColor() const
{
    if (isSelected())
        return resolve(m_style.selectedFill);
    if (isHovered())
        return resolve(m_style.hoverFill);
    return Qt::transparent;
}

void TopicRow::onStateChanged()
{
    const bool selected = isSelected();
    m_title->setColor(selected ? m_style.selectedText : m_style.titleColor);
    if (m_note)
        m_note->setColor(selected ? m_style.selectedText.withAlpha(m_style.selectedNoteAlpha) : m_style.noteColor);
    m_chevron->setColor(selected ? m_style.selectedText : m_style.chevronColor);
    update();
}

void TopicRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_style.radius, m_style.radius);
    painter.fillPath(shape, fillColor());
    paintFocusRing(painter, shape, m_style.focusRing);
}

} // namespace corbelan

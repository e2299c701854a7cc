#include "views/troubleshooting/TopicRow.h"

#include "design/DesignAccessibility.h"
#include "design/Styles.h"
#include "design/ThemedLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace corbelan {

namespace {

// Text on the accent fill of the open row.
constexpr DynamicColor kSelectedText = Theme::Color::nsDynamic(0xFFFFFF, 0xFFFFFF);
constexpr qreal kSelectedNoteAlpha = 0.9;
constexpr int kTitleSpacing = 1;
constexpr int kVerticalPadding = Theme::Space::s;

} // namespace

TopicRow::TopicRow(const QString &title, bool modelNote, bool selected, const QString &identifierPrefix,
                   std::function<void()> action, QWidget *parent)
    : InteractiveControl(parent)
    , m_selected(selected)
    , m_title(new ThemedLabel(title, Theme::Font::bodyMedium(), Theme::Color::text, ThemedLabel::Wrap::On, this))
    , m_chevron(new ThemedLabel(QStringLiteral("›"), Theme::Font::section(), Theme::Color::secondaryText,
                                ThemedLabel::Wrap::Off, this))
{
    setObjectName(identifierPrefix + title);
    setAccessibleName(title);
    setAction(std::move(action));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto *titles = new QVBoxLayout;
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(kTitleSpacing);
    titles->addWidget(m_title);
    if (modelNote) {
        m_note = new ThemedLabel(QStringLiteral("Includes a model note"), Theme::Font::supporting(),
                                 Theme::Color::secondaryText, ThemedLabel::Wrap::On, this);
        titles->addWidget(m_note);
    }
    markDecorative(m_chevron);
    // The row takes every click, wherever it lands.
    for (QWidget *part : {static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_chevron)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (m_note)
        m_note->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(Theme::Space::s, kVerticalPadding, Theme::Space::s, kVerticalPadding);
    layout->setSpacing(Theme::Space::s);
    layout->addLayout(titles, 1);
    layout->addSpacing(Theme::Space::s);
    layout->addWidget(m_chevron, 0, Qt::AlignVCenter);

    if (m_selected) {
        m_title->setColor(kSelectedText);
        if (m_note)
            m_note->setColor(kSelectedText.withAlpha(kSelectedNoteAlpha));
        m_chevron->setColor(kSelectedText);
    }
}

QColor TopicRow::fillColor() const
{
    if (m_selected)
        return resolve(Theme::Color::accent);
    if (isHovered())
        return resolve(Theme::Color::border);
    return Qt::transparent;
}

void TopicRow::describeAccessibleState(QAccessible::State &state) const
{
    state.selectable = true;
    state.selected = m_selected;
}

void TopicRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), Theme::Radius::control, Theme::Radius::control);
    painter.fillPath(shape, fillColor());
    paintFocusRing(painter, shape, LinkStyle::standard().focusRing);
}

} // namespace corbelan

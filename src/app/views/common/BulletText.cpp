#include "views/common/BulletText.h"

#include "design/DesignAccessibility.h"
#include "design/ThemedLabel.h"

#include <QHBoxLayout>

namespace corbelan {

BulletText::BulletText(const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_text(new ThemedLabel(text, Theme::Font::body(), Theme::Color::text, ThemedLabel::Wrap::On, this))
{
    auto *bullet = new ThemedLabel(QStringLiteral("•"), Theme::Font::body(), Theme::Color::secondaryText,
                                   ThemedLabel::Wrap::Off, this);
    // Assistive technology reads the line as its text; the bullet is drawing.
    markDecorative(bullet);

    // Both labels use the body font, so top-aligned labels share their first baseline.
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::Space::s);
    layout->addWidget(bullet, 0, Qt::AlignTop);
    layout->addWidget(m_text, 1, Qt::AlignTop);
}

} // namespace corbelan

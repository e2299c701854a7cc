/*
 * Draws one numbered step as a bordered block: an icon with its number on it, a heading, a status
 * line and whatever widget the caller supplies. The constructor builds everything inside an inner
 * widget with its own margins, then hands that to the grouped surface, which fills the card edge
 * to edge. The badge is painted by hand, so it must ask for its own repaint when the appearance
 * changes. The card keeps no state and has no update method; showing a new status means building a
 * new card.
 */
#include "views/preparation/InstallationCard.h"

#include "design/Appearance.h"
#include "design/DesignAccessibility.h"
#include "design/SurfacePanel.h"
#include "design/SymbolIcon.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"
#include "views/preparation/InstallationStyles.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace corbelan {

namespace {

// The number of a step drawn in a filled circle; numbers of two digits keep the font.
class NumberBadge final : public QWidget
{
public:
    NumberBadge(int number, const StepCardStyle &style, QWidget *parent)
        : QWidget(parent)
        , m_number(number)
        , m_style(style)
    {
        // The fixed size is also the circle's diameter, because paintEvent() fills the whole
        // rectangle.
        setFixedSize(style.badgeSize, style.badgeSize);
        // The colours are resolved at paint time, so a switch between light and dark needs just a
        // repaint, not a new badge.
        connect(&Appearance::shared(), &Appearance::darkChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Appearance::shared().resolve(m_style.badgeFill));
        painter.drawEllipse(QRectF(rect()));
        painter.setPen(Appearance::shared().resolve(m_style.badgeText));
        painter.setFont(Theme::Font::label());
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
    // Held by reference, so the style must outlive the badge; StepCardStyle::standard() returns a
    // function-local static, which does.
    const StepCardStyle &m_style;
};

QWidget *stepIcon(int number, const QString &symbolName, QWidget *parent)
{
    const StepCardStyle &style = StepCardStyle::standard();
    auto *icon = new QWidget(parent);
    icon->setFixedSize(style.symbolFrame);
    auto *symbol = new SymbolIcon(symbolName, icon);
    symbol->setColor(Theme::Color::link);
    symbol->setIconSize(style.symbolSize);
    symbol->setGeometry(QRect(QPoint(0, 0), style.symbolFrame));
    // Created after the symbol, so as a later sibling it is stacked above it and the number stays
    // visible.
    auto *badge = new NumberBadge(number, style, icon);
    // Puts the badge in the bottom right corner by hand, since the icon has no layout. With a 46
    // by 44 frame and a 20 pixel badge it lands at (26, 24).
    badge->move(style.symbolFrame.width() - style.badgeSize, style.symbolFrame.height() - style.badgeSize);
    markDecorative(icon);
    markDecorative(symbol);
    markDecorative(badge);
    return icon;
}

} // namespace

InstallationCard::InstallationCard(int number, const QString &symbol, const QString &title, const QString &status,
                                   const QString &identifier, QWidget *content, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(identifier);
    auto *inner = new QWidget;
    auto *columnLayout = new QVBoxLayout(inner);
    columnLayout->setContentsMargins(Theme::Space::l, Theme::Space::l, Theme::Space::l, Theme::Space::l);
    columnLayout->setSpacing(Theme::Space::s);

    auto *headingRow = new QHBoxLayout;
    headingRow->setSpacing(Theme::Space::m);
    headingRow->addWidget(stepIcon(number, symbol, inner), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(StepCardStyle::standard().textSpacing);
    auto *headingLabel = new ThemedLabel(heading(number, title), Theme::Font::section(), Theme::Color::text,
                                         ThemedLabel::Wrap::On, inner);
    // The child names derive from the card's identifier, for example "installation-step-1-heading"
    // and "installation-step-1-status", so changing an identifier renames them too.
    headingLabel->setObjectName(identifier + QStringLiteral("-heading"));
    headingLabel->setAccessibleDescription(QStringLiteral("heading"));
    texts->addWidget(headingLabel);
    auto *statusLabel =
        new ThemedLabel(status, Theme::Font::supporting(), Theme::Color::secondaryText, ThemedLabel::Wrap::On, inner);
    statusLabel->setObjectName(identifier + QStringLiteral("-status"));
    texts->addWidget(statusLabel);
    headingRow->addLayout(texts, 1);
    columnLayout->addLayout(headingRow);
    if (content) {
        // Moves the content from its builder's parent to the inner widget, which then owns it and
        // deletes it with the card.
        content->setParent(inner);
        columnLayout->addWidget(content);
    }

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(groupedSurface(inner, this));
}

QString InstallationCard::heading(int number, const QString &title)
{
    return QString::number(number) + QStringLiteral(". ") + title;
}

} // namespace corbelan

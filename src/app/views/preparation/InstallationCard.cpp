#include "views/preparation/InstallationCard.h"

#include "design/Appearance.h"
#include "design/DesignAccessibility.h"
#include "design/SurfacePanel.h"
#include "design/SymbolIcon.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace corbelan {

namespace {

// The step's symbol sits in a 46 × 44 frame at 30 points; the number badge, a 20-point circle,
// covers its bottom-trailing corner.
constexpr int kIconWidth = 46;
constexpr int kIconHeight = 44;
constexpr int kSymbolSize = 30;
constexpr int kBadgeSide = 20;
// The heading and status lines stand this close together.
constexpr int kTextSpacing = 3;

class NumberBadge final : public QWidget
{
public:
    NumberBadge(int number, QWidget *parent)
        : QWidget(parent)
        , m_number(number)
    {
        setFixedSize(kBadgeSide, kBadgeSide);
        connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const bool dark = Appearance::shared().isDark();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::Color::accent.resolved(dark));
        painter.drawEllipse(QRectF(rect()));
        painter.setPen(Qt::white);
        painter.setFont(Theme::Font::label());
        // Numbers of two digits keep the font; the circle does not grow.
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
};

QWidget *stepIcon(int number, const QString &symbolName, QWidget *parent)
{
    auto *icon = new QWidget(parent);
    icon->setFixedSize(kIconWidth, kIconHeight);
    auto *symbol = new SymbolIcon(symbolName, icon);
    symbol->setColor(Theme::Color::link);
    symbol->setIconSize(kSymbolSize);
    symbol->setGeometry(0, 0, kIconWidth, kIconHeight);
    auto *badge = new NumberBadge(number, icon);
    badge->move(kIconWidth - kBadgeSide, kIconHeight - kBadgeSide);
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
    texts->setSpacing(kTextSpacing);
    auto *headingLabel = new ThemedLabel(heading(number, title), Theme::Font::section(), Theme::Color::text,
                                         ThemedLabel::Wrap::On, inner);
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

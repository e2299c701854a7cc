#include "views/common/PaneHeader.h"

#include "design/DesignAccessibility.h"
#include "design/ThemedLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corbelan {

namespace {

// Between the title and the subtitle.
constexpr int kTitleSpacing = 3;

} // namespace

PaneHeader::PaneHeader(const QString &title, const std::optional<QString> &subtitle, QWidget *trailing, QWidget *parent)
    : QWidget(parent)
    , m_title(new ThemedLabel(title, Theme::Font::paneTitle(), Theme::Color::text, ThemedLabel::Wrap::On, this))
{
    m_title->setObjectName(QStringLiteral("pane-title"));
    markSummarised(m_title, QAccessible::Heading);

    auto *titles = new QVBoxLayout;
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(kTitleSpacing);
    titles->addWidget(m_title);
    if (subtitle) {
        m_subtitle =
            new ThemedLabel(*subtitle, Theme::Font::body(), Theme::Color::secondaryText, ThemedLabel::Wrap::On, this);
        titles->addWidget(m_subtitle);
    }

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::Space::l);
    layout->addLayout(titles, 1);
    if (trailing)
        layout->addWidget(trailing, 0, Qt::AlignTop);
}

} // namespace corbelan

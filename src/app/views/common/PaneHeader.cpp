/*
 * Stacks the title and the optional subtitle in a column that takes the spare width, and keeps the
 * caller's trailing widget at the top beside it.
 */
#include "views/common/PaneHeader.h"

#include "design/DesignAccessibility.h"
#include "design/ThemedLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corbelan {

PaneHeader::PaneHeader(const QString &title, const std::optional<QString> &subtitle, QWidget *trailing, QWidget *parent,
                       const PaneHeaderStyle &style)
    : QWidget(parent)
    , m_title(new ThemedLabel(title, style.titleFont, style.titleColor, ThemedLabel::Wrap::On, this))
{
    m_title->setObjectName(QStringLiteral("pane-title"));
    markSummarised(m_title, QAccessible::Heading);

    auto *titles = new QVBoxLayout;
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(style.titleSpacing);
    titles->addWidget(m_title);
    // Only a missing subtitle skips the label and leaves subtitleLabel() null; an empty string
    // still gets a label.
    if (subtitle) {
        m_subtitle = new ThemedLabel(*subtitle, style.subtitleFont, style.subtitleColor, ThemedLabel::Wrap::On, this);
        titles->addWidget(m_subtitle);
    }

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(style.spacing);
    layout->addLayout(titles, 1);
    // Adding the widget to the layout makes this header its owner.
    if (trailing)
        layout->addWidget(trailing, 0, Qt::AlignTop);
}

} // namespace corbelan

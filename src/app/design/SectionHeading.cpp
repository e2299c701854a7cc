#include "design/SectionHeading.h"

#include "design/DesignAccessibility.h"
#include "design/ThemedLabel.h"

#include <QVBoxLayout>

namespace corbelan {

SectionHeading::SectionHeading(const QString &title, const std::optional<QString> &detail, QWidget *parent,
                               const SectionHeadingStyle &style)
    : QWidget(parent)
    , m_title(new ThemedLabel(title, style.titleFont, style.titleColor, ThemedLabel::Wrap::Off, this))
{
    markSummarised(m_title, QAccessible::Heading);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(style.spacing);
    layout->addWidget(m_title);
    if (detail) {
        m_detail = new ThemedLabel(*detail, style.detailFont, style.detailColor, ThemedLabel::Wrap::On, this);
        layout->addWidget(m_detail);
    }
}

} // namespace corbelan

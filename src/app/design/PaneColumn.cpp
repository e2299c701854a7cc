#include "design/PaneColumn.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corbelan {

PaneColumn::PaneColumn(QWidget *content, bool compact, QWidget *parent, const PaneColumnStyle &style)
    : QWidget(parent)
    , m_column(new QWidget(this))
{
    m_column->setObjectName(QStringLiteral("pane-column"));
    m_column->setMaximumWidth(style.maximumWidth);
    m_column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *columnLayout = new QVBoxLayout(m_column);
    columnLayout->setContentsMargins(style.horizontalPadding, compact ? style.compactTopPadding : style.topPadding,
                                     style.horizontalPadding, style.bottomPadding);
    columnLayout->addWidget(content);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(0);
    layout->addWidget(m_column, 1);
    layout->addStretch(0);
}

} // namespace corbelan

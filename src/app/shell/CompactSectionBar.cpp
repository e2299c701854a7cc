/*
 * Shows the sections as a segmented control above a divider and translates between segment indexes
 * and AppSection values. A user's choice leaves as sectionChosen(), and the owner passes the
 * current section back through setSection().
 */
#include "CompactSectionBar.h"

#include "Identifiers.h"
#include "design/Divider.h"
#include "design/SegmentedControl.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corbelan {

CompactSectionBar::CompactSectionBar(QWidget *parent)
    : QWidget(parent)
    , m_picker(new SegmentedControl(QStringLiteral("Section"), QStringLiteral("compact-sections"), this))
{
    const RootViewStyle &style = RootViewStyle::standard();
    for (const AppSection section : allAppSections())
        m_picker->addSegment(segmentTitle(section), QStringLiteral("compact-sections-") + kebabCase(rawValue(section)));
    // Segments were added in allAppSections() order, so a segment's index is also its section's
    // position in that list. setSection() relies on the same match in the other direction, so both
    // must keep using this list.
    connect(m_picker, &SegmentedControl::segmentChosen, this,
            [this](int index) { emit sectionChosen(allAppSections().at(index)); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(style.compactBarHorizontalPadding, style.compactBarVerticalPadding,
                            style.compactBarHorizontalPadding, style.compactBarVerticalPadding);
    row->addWidget(m_picker, 0, Qt::AlignHCenter);
    layout->addLayout(row);
    layout->addWidget(new Divider(Qt::Horizontal, this));
    setSection(AppSection::Overview);
}

void CompactSectionBar::setSection(AppSection section)
{
    // indexOf() gives -1 for a section the list lacks.
    m_picker->setSelectedIndex(int(allAppSections().indexOf(section)));
}

QString CompactSectionBar::segmentTitle(AppSection section)
{
    return section == AppSection::Evidence ? QStringLiteral("Evidence") : title(section);
}

} // namespace corbelan

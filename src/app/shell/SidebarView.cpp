/*
 * Shows the sections as a column of rows and turns a click or an arrow key into a chosen section.
 * Each row's action first moves the selection through setSection() and then emits sectionChosen();
 * a direct call of setSection() emits nothing. The rows are created in the order of
 * allAppSections(), and selection, lookup and key handling rely on a section's index there being
 * its row's index. Keyboard focus stays with the list, so the selected row reads its parent's
 * focus to decide whether it shows the ring.
 */
#include "SidebarView.h"

#include "design/DesignAccessibility.h"
#include "design/InteractiveControl.h"
#include "design/SymbolIcon.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace corbelan {

namespace {

// The accessible label: the title, with what Preparation holds.
QString accessibleLabel(AppSection section)
{
    // The suffix goes only into the accessible name; the painted text and the width hint use
    // title() alone.
    if (section == AppSection::Preparation)
        return title(section) + QStringLiteral(", five preparation areas");
    return title(section);
}

// One row: the section's symbol and title; filled while selected. One element for assistive
// technology, a button that is selected while its section is shown.
class SidebarRow final : public InteractiveControl
{
public:
    SidebarRow(AppSection section, const SidebarStyle &style, QWidget *parent)
        : InteractiveControl(parent)
        , m_section(section)
        , m_style(style)
        , m_icon(new SymbolIcon(symbol(section), this, style.symbol))
    {
        setObjectName(QStringLiteral("sidebar-") + rawValue(section));
        setAccessibleName(accessibleLabel(section));
        setFont(m_style.font);
        // A row that took the focus itself would leave showsFocus() false, since that asks the
        // parent, and arrow keys would no longer go straight to the list.
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setSelectionRole(SelectionRole::Selectable);
        // The icon is a child widget lying over the row; without this, mouse events there would go
        // to it first.
        m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // Rounding up keeps a fractional advance from being cut: 70.2 reserves 71. Fixed parts
        // here must match textLeft and the trailing margin in paintEvent(), or titles are elided
        // at the hinted width.
        const int width = 2 * m_style.rowHorizontalPadding + m_style.symbol.frameWidth + m_style.iconSpacing
                          + int(std::ceil(metrics.horizontalAdvance(title(m_section)))) + m_style.minimumTrailing;
        // paintEvent() takes the vertical padding off again, so a rowHeight of 28 with padding 2
        // gives a widget 32 high and a fill 28 high.
        return {width, m_style.rowHeight + 2 * m_style.rowVerticalPadding};
    }

protected:
    void onStateChanged() override
    {
        // The icon is a widget of its own, so update() on the row does not change its colour.
        m_icon->setColor(isSelected() ? m_style.selectedSymbolColor : m_style.symbol.color);
        update();
    }

    void resizeEvent(QResizeEvent *) override
    {
        const QSize icon = m_icon->sizeHint();
        m_icon->setGeometry(m_style.rowHorizontalPadding, (height() - icon.height()) / 2, icon.width(), icon.height());
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area = QRectF(rect()).adjusted(0, m_style.rowVerticalPadding, 0, -m_style.rowVerticalPadding);
        QPainterPath shape;
        shape.addRoundedRect(area, m_style.selectionRadius, m_style.selectionRadius);
        // Selection wins over hover, so pointing at the selected row leaves its fill unchanged.
        if (isSelected())
            painter.fillPath(shape, resolve(m_style.selectionFill));
        else if (isHovered())
            painter.fillPath(shape, resolve(m_style.hoverFill));
        painter.setPen(resolve(isSelected() ? m_style.selectedTextColor : m_style.textColor));
        painter.setFont(font());
        const int textLeft = m_style.rowHorizontalPadding + m_style.symbol.frameWidth + m_style.iconSpacing;
        const QRectF textRect = area.adjusted(textLeft, 0, -m_style.minimumTrailing, 0);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(title(m_section), Qt::ElideRight, int(textRect.width())));
        // Half the ring's width inwards, a stroke centred on the path stays within the fill: width
        // 3 gives an inset of 1.5.
        const qreal inset = m_style.focusRing.width / 2;
        QPainterPath ring;
        ring.addRoundedRect(area.adjusted(inset, inset, -inset, -inset), m_style.selectionRadius,
                            m_style.selectionRadius);
        paintFocusRing(painter, ring, m_style.focusRing);
    }

    // The list takes the focus as a whole and moves the selection with the arrow keys: the chosen
    // row shows it.
    [[nodiscard]] bool showsFocus() const override { return isSelected() && parentWidget()->hasFocus(); }

private:
    AppSection m_section;
    // Held by reference, so the style must outlive the row.
    const SidebarStyle &m_style;
    SymbolIcon *m_icon;
};

} // namespace

SidebarView::SidebarView(QWidget *parent, const SidebarStyle &style)
    : Backdrop(parent, style.background)
{
    setObjectName(QStringLiteral("sidebar"));
    setAccessibleName(QStringLiteral("Sections"));
    setMinimumWidth(style.minimumWidth);
    setMaximumWidth(style.maximumWidth);
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(style.padding, style.padding, style.padding, style.padding);
    layout->setSpacing(style.rowSpacing);
    for (const AppSection section : allAppSections()) {
        auto *row = new SidebarRow(section, style, this);
        row->setAction([this, section] {
            // Selecting before emitting lets receivers of the signal already read the new
            // section().
            setSection(section);
            emit sectionChosen(section);
        });
        layout->addWidget(row);
        m_rows.append(row);
    }
    layout->addStretch(1);
    setSection(m_section);
}

void SidebarView::setSection(AppSection section)
{
    m_section = section;
    const QList<AppSection> &sections = allAppSections();
    for (qsizetype i = 0; i < sections.size(); ++i)
        m_rows.at(i)->setSelected(sections.at(i) == section);
}

InteractiveControl *SidebarView::row(AppSection section) const
{
    // A section not in the list gives index -1, for which value() returns a null pointer.
    return m_rows.value(allAppSections().indexOf(section));
}

void SidebarView::focusInEvent(QFocusEvent *event)
{
    Backdrop::focusInEvent(event);
    // The ring depends on the list's focus, so the rows need repainting when it changes.
    for (InteractiveControl *row : std::as_const(m_rows))
        row->update();
}

void SidebarView::focusOutEvent(QFocusEvent *event)
{
    Backdrop::focusOutEvent(event);
    for (InteractiveControl *row : std::as_const(m_rows))
        row->update();
}

void SidebarView::keyPressEvent(QKeyEvent *event)
{
    const QList<AppSection> &sections = allAppSections();
    const qsizetype index = sections.indexOf(m_section);
    // Movement stops at both ends: Up at index 0 gives max(0, -1) = 0, which equals index and
    // activates nothing.
    qsizetype next = index;
    if (event->key() == Qt::Key_Up)
        next = std::max<qsizetype>(0, index - 1);
    else if (event->key() == Qt::Key_Down)
        next = std::min(sections.size() - 1, index + 1);
    else {
        Backdrop::keyPressEvent(event);
        return;
    }
    if (next != index)
        m_rows.at(next)->activate();
}

} // namespace corbelan

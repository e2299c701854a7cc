/*
 * Builds the settings window, switches between its panes and keeps its size equal to what the
 * shown pane needs. A tab's action calls select(), which shows one pane, marks its tab, moves the
 * focus if needed and ends in fitToPane(). A layout request from the pane holder leads to
 * fitToPane() as well, so a pane that changes height while shown resizes the window. Tabs, panes
 * and the Pane values share one order, and a single index serves all three.
 */
#include "SettingsWindowController.h"

#include "AppearanceSettingsView.h"
#include "GeneralSettingsView.h"
#include "PrivacySettingsView.h"
#include "design/Backdrop.h"
#include "design/BrandTitleView.h"
#include "design/Divider.h"
#include "design/InteractiveControl.h"
#include "design/Styles.h"
#include "design/SymbolIcon.h"
#include "design/ThemePalette.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace corbelan {

namespace {

// One pane's tab: its symbol above its label, filled while its pane is shown.
class PaneTab final : public InteractiveControl
{
public:
    // m_style is declared before m_icon, so it is already bound when the icon's initialiser reads
    // the size and colour from it.
    PaneTab(const QString &symbolName, const QString &label, const QString &identifier, QWidget *parent)
        : InteractiveControl(parent)
        , m_style(SettingsStyle::standard())
        , m_label(label)
        , m_icon(new SymbolIcon(symbolName, this,
                                SymbolIconStyle{.frameWidth = m_style.tabIconSize,
                                                .size = m_style.tabIconSize,
                                                .color = m_style.tabText}))
    {
        setObjectName(identifier);
        setAccessibleName(label);
        setFont(m_style.tabFont);
        // Tab reaches the control but a click by itself gives it no focus; select() sets the focus
        // when a pane is chosen.
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setSelectionRole(SelectionRole::Selectable);
        // The icon covers part of the tab, so clicks on it have to pass through to the tab itself.
        m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // The width leaves two content spacings on each side of the wider of icon and label. The
    // height is icon, text and three spacings: with an icon of 20, text 15 high and a spacing of
    // 4, that is 20 + 15 + 12 = 47. The font's measures are fractions and are rounded up so that
    // the label isn't cut.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        const int textWidth = int(std::ceil(metrics.horizontalAdvance(m_label)));
        const int width = std::max(textWidth, m_style.tabIconSize) + 2 * m_style.contentSpacing * 2;
        const int height = m_style.tabIconSize + int(std::ceil(metrics.height())) + 3 * m_style.contentSpacing;
        return {width, height};
    }

    QAccessible::Role accessibleRole() const override { return QAccessible::PageTab; }

protected:
    // Centres the icon across the width, one spacing below the top edge; the text box in
    // paintEvent() starts where the icon ends.
    void resizeEvent(QResizeEvent *) override
    {
        m_icon->setGeometry((width() - m_style.tabIconSize) / 2, m_style.contentSpacing, m_style.tabIconSize,
                            m_style.tabIconSize);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), Theme::Radius::control, Theme::Radius::control);
        if (isSelected() || isPressed())
            painter.fillPath(shape, resolve(m_style.tabSelectedFill));
        painter.setPen(resolve(m_style.tabText));
        painter.setFont(font());
        // With the numbers 20, 15 and 4 from sizeHint(), the box starts at 24 and is 47 - 8 - 20 =
        // 19 high. It ends at 43, leaving one spacing free at the bottom, and the text is centred
        // in it.
        const QRectF text(0, m_style.contentSpacing + m_style.tabIconSize, width(),
                          height() - m_style.contentSpacing * 2 - m_style.tabIconSize);
        painter.drawText(text, Qt::AlignCenter | Qt::TextSingleLine, m_label);
        QPainterPath ring;
        // Half the ring's width inwards: a stroke of width 3 centred on a path 1.5 inside the edge
        // just touches the edge and isn't clipped.
        const qreal inset = m_style.focusRing.width / 2;
        ring.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), Theme::Radius::control,
                            Theme::Radius::control);
        paintFocusRing(painter, ring, m_style.focusRing);
    }

private:
    const SettingsStyle &m_style;
    QString m_label;
    SymbolIcon *m_icon;
};

} // namespace

// Accepts 0 to 2; -1 and 3 both give nothing. The check comes before the cast, so no Pane is made
// from a number outside the enumeration. Privacy has to stay the last value for the upper bound to
// hold.
std::optional<SettingsWindowController::Pane> SettingsWindowController::paneFromIndex(int index)
{
    if (index < 0 || index > int(Pane::Privacy))
        return std::nullopt;
    return Pane(index);
}

// The window has no parent widget, so this object deletes it in the destructor. The tabs, panes
// and central widget must all be in place before select() is called, because select() indexes both
// lists and measures the central widget's layout.
SettingsWindowController::SettingsWindowController(AppModel &model, Preferences &preferences, AppUpdating *updater,
                                                   QObject *parent)
    : QObject(parent)
    , m_window(new QMainWindow(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint))
{
    const SettingsStyle &style = SettingsStyle::standard();
    m_window->setObjectName(QStringLiteral("settings-window"));
    m_window->setWindowTitle(QStringLiteral("Tessary Settings"));

    auto *content = new Backdrop(m_window);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *strip = new Backdrop(content, style.toolbarFill);
    auto *tabs = new QHBoxLayout(strip);
    tabs->setContentsMargins(style.buttonSpacing, style.buttonSpacing, style.buttonSpacing, style.buttonSpacing);
    tabs->setSpacing(style.buttonSpacing);
    tabs->addStretch(1);
    const struct
    {
        const char *symbol;
        const char *label;
        const char *identifier;
    } panes[] = {{"gearshape", "General", "settings-tab-general"},
                 {"circle.lefthalf.filled", "Appearance", "settings-tab-appearance"},
                 {"hand.raised", "Privacy", "settings-tab-privacy"}};
    // The index captured here becomes a Pane, so the entries above have to follow the order of the
    // enumeration.
    for (int index = 0; index < 3; ++index) {
        auto *tab = new PaneTab(QString::fromLatin1(panes[index].symbol), QString::fromLatin1(panes[index].label),
                                QString::fromLatin1(panes[index].identifier), strip);
        tab->setAction([this, index] { select(Pane(index)); });
        tabs->addWidget(tab);
        m_tabs.append(tab);
    }
    tabs->addStretch(1);
    layout->addWidget(strip);
    layout->addWidget(new Divider(Qt::Horizontal, content));

    m_paneHolder = new QWidget(content);
    auto *paneLayout = new QVBoxLayout(m_paneHolder);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    paneLayout->setSpacing(0);
    m_panes = {new GeneralSettingsView(model, preferences, updater, m_paneHolder),
               new AppearanceSettingsView(preferences, m_paneHolder), new PrivacySettingsView(model, m_paneHolder)};
    // All panes start hidden; select() then shows exactly one, so the layout never counts the
    // height of several.
    for (QWidget *pane : std::as_const(m_panes)) {
        pane->setFixedWidth(style.paneWidth);
        pane->hide();
        paneLayout->addWidget(pane);
    }
    layout->addWidget(m_paneHolder);
    // A pane that grows or shrinks while shown asks its holder for a new layout: the window
    // follows it.
    m_paneHolder->installEventFilter(this);
    m_window->setCentralWidget(content);
    // The window's top strip carries only the brand, in the toolbar's colour.
    followThemePalette(m_window->menuBar(), style.toolbarFill);
    BrandTitleView::install(*m_window);
    select(Pane::General);
    // Comes after select(), which has given the window its size. In an available area of 1000 by
    // 800 at the origin, a window of 500 by 400 goes to (499 - 249, 399 - 199) = (250, 200).
    m_window->move(m_window->screen()->availableGeometry().center() - m_window->rect().center());
}

SettingsWindowController::~SettingsWindowController()
{
    delete m_window;
}

SettingsWindowController::Pane SettingsWindowController::currentPane() const
{
    return m_current;
}

void SettingsWindowController::show(std::optional<Pane> pane)
{
    if (pane)
        select(*pane);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

// The focus is looked up before any pane is hidden, since hiding the pane that holds it can move
// it. Focus already inside the chosen pane is left alone.
void SettingsWindowController::select(Pane pane)
{
    const int index = int(pane);
    // The focus goes with the choice: left on the tab chosen before, its ring would mark a second
    // tab, and left in the pane going away it would be nowhere to be seen.
    const QWidget *focused = m_window->focusWidget();
    const bool focusStays = focused && m_panes.at(index)->isAncestorOf(focused);
    m_current = pane;
    for (int i = 0; i < m_panes.size(); ++i)
        m_panes.at(i)->setVisible(i == index);
    for (int i = 0; i < m_tabs.size(); ++i)
        m_tabs.at(i)->setSelected(i == index);
    if (!focusStays)
        m_tabs.at(index)->setFocus(Qt::OtherFocusReason);
    fitToPane();
}

bool SettingsWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed: the base class's answer is returned, so the holder still handles
    // its own layout request.
    if (watched == m_paneHolder && event->type() == QEvent::LayoutRequest)
        fitToPane();
    return QObject::eventFilter(watched, event);
}

// The panes wrap their explanations, so the shown pane's height is asked for at the panes' width.
void SettingsWindowController::fitToPane()
{
    QLayout *content = m_window->centralWidget()->layout();
    // Applies pending layout changes first, so the height below isn't taken from stale measures.
    content->activate();
    const int width = SettingsStyle::standard().paneWidth;
    const int contentHeight =
        content->hasHeightForWidth() ? content->totalHeightForWidth(width) : content->totalSizeHint().height();
    // The strip above the panes that carries the brand; a native menu bar takes no room here.
    const QMenuBar *bar = m_window->menuBar();
    const int barHeight = bar->isNativeMenuBar() ? 0 : bar->sizeHint().height();
    const QSize size(width, contentHeight + barHeight);
    // Repeated layout requests often lead to the same size; setting it only on a difference avoids
    // needless resizing and further layout work.
    if (m_window->minimumSize() != size || m_window->maximumSize() != size)
        m_window->setFixedSize(size);
}

} // namespace corbelan

/*
 * Assembles the window's content, then keeps the sidebar, the splitter and the stored state in
 * step. The sidebar widget's own hidden flag is the truth about collapsing;
 * m_collapsedAutomatically remembers whether the narrow window caused it, and m_reportedCollapsed
 * holds the last state announced. Width changes come in through MainWindow::resized, the user's
 * choices through the toolbar button and the splitter, and both routes end in
 * syncCollapsedState(). The constructor restores the stored state before it applies the compact
 * rule, because the rule has to judge the restored width and collapse.
 */
#include "MainWindowController.h"

#include "design/ShortText.h"

#include "MainWindow.h"
#include "design/Appearance.h"
#include "design/Backdrop.h"
#include "design/BrandTitleView.h"
#include "design/Divider.h"
#include "design/ShortText.h"
#include "design/ToolbarButton.h"
#include "foundation/UserDefaults.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <utility>

namespace corbelan {

namespace {

const QString kSidebarWidth = QStringLiteral("sidebarWidth");
const QString kCollapsed = QStringLiteral("collapsed");

// The topmost modal dialog that blocks `window`: a sheet over it (or over a sheet of it), or one
// that blocks the whole application.
QWidget *blockingSheet(const QWidget *window)
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return nullptr;
    if (modal->windowModality() == Qt::ApplicationModal)
        return modal;
    // Each step goes from a window to the widget it was opened over. For a sheet B over a sheet A
    // over `window`, the first step finds A, the second finds `window`, and B is returned.
    for (const QWidget *owner = modal->parentWidget(); owner; owner = owner->window()->parentWidget()) {
        if (owner->window() == window)
            return modal;
    }
    return nullptr;
}

// Falls back in steps: the primary screen, then the first one listed, then the style's assumed
// size at the origin, so callers get a rectangle even with no screen attached.
QRect visibleScreenFrame(const MainWindowStyle &style)
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (!screens.isEmpty())
        return screens.first()->availableGeometry();
    return QRect(QPoint(0, 0), style.assumedScreen);
}

// The handle between the panes: a hairline in the divider colour.
class DividerHandle final : public QSplitterHandle
{
public:
    DividerHandle(Qt::Orientation orientation, QSplitter *parent, const DynamicColor &color)
        : QSplitterHandle(orientation, parent)
        , m_color(color)
    {
        // The colour is resolved while painting, so a change between light and dark needs nothing
        // more than a repaint.
        connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Appearance::shared().resolve(m_color));
    }

private:
    DynamicColor m_color;
};

// QSplitter makes its handles through createHandle() as panes are added, so overriding it is what
// puts the coloured handle between them.
class DividedSplitter final : public QSplitter
{
public:
    DividedSplitter(const DynamicColor &color, QWidget *parent)
        : QSplitter(Qt::Horizontal, parent)
        , m_color(color)
    {
    }

protected:
    QSplitterHandle *createHandle() override { return new DividerHandle(orientation(), this, m_color); }

private:
    DynamicColor m_color;
};

// Platforms that draw windows into memory only: no person sees a window there come forward.
bool showsWindowsToNobody()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

} // namespace

const QString MainWindowController::kFrameKey = QStringLiteral("CorbelanMainWindow");
const QString MainWindowController::kSplitKey = QStringLiteral("CorbelanMainSplit");

// `windowState` and `style` are kept by reference and must outlive the controller. The splitter
// takes ownership of both panes when they are added.
MainWindowController::MainWindowController(QWidget *sidebar, QWidget *detail, UserDefaults &windowState,
                                           QObject *parent, const MainWindowStyle &style)
    : QObject(parent)
    , m_style(style)
    , m_windowState(windowState)
    , m_window(new MainWindow)
    , m_sidebar(sidebar)
{
    m_window->setWindowTitle(QStringLiteral("Tessary"));
    m_window->resize(m_style.initialContentSize);
    m_window->setMinimumSize(m_style.minimumSize);

    auto *content = new Backdrop(m_window);
    content->setObjectName(QStringLiteral("main-content"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolbar(content);
    layout->addWidget(new Divider(Qt::Horizontal, content));

    m_split = new DividedSplitter(m_style.divider, content);
    m_split->setObjectName(QStringLiteral("main-split"));
    m_split->setChildrenCollapsible(false);
    m_split->setHandleWidth(DividerStyle::standard().thickness);
    m_split->addWidget(sidebar);
    m_split->addWidget(detail);
    // With factors 0 and 1, extra width goes to the detail pane and the sidebar keeps the width
    // the user gave it.
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    detail->setMinimumSize(m_style.detailMinimumWidth, m_style.detailMinimumHeight);
    layout->addWidget(m_split, 1);
    m_window->setCentralWidget(content);
    BrandTitleView::install(*m_window);

    m_window->setEscapeHandler([] { return false; });
    connect(m_window, &MainWindow::resized, this, &MainWindowController::applyCompactRule);
    connect(m_split, &QSplitter::splitterMoved, this, [this] {
        syncCollapsedState();
        saveWindowState();
    });
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &MainWindowController::saveWindowState);

    restoreWindowState();
    applyCompactRule(m_window->width());
}

MainWindowController::~MainWindowController()
{
    // The window was created without a parent, so it is deleted here. The splitter and both panes
    // go with it; whoever passed the panes in must neither delete nor use them afterwards.
    delete m_window;
}

void MainWindowController::buildToolbar(QWidget *content)
{
    const ToolbarStyle &style = ToolbarStyle::standard();
    auto *toolbar = new Backdrop(content, style.background);
    toolbar->setObjectName(QStringLiteral("main-toolbar"));
    toolbar->setFixedHeight(style.height);
    auto *row = new QHBoxLayout(toolbar);
    row->setContentsMargins(style.horizontalPadding, 0, style.horizontalPadding, 0);
    row->setSpacing(style.spacing);
    row->addWidget(new ToolbarButton(
        QStringLiteral("sidebar.left"), QStringLiteral("Toggle Sidebar"), QStringLiteral("toggle-sidebar"),
        [this] { toggleSidebar(); }, toolbar));
    row->addStretch(1);
    // The cast relies on the constructor giving `content` its QVBoxLayout before calling
    // buildToolbar(). The toolbar comes out on top because it is added before the divider and the
    // splitter.
    static_cast<QVBoxLayout *>(content->layout())->addWidget(toolbar);
}

bool MainWindowController::isSidebarCollapsed() const
{
    // isHidden() looks at the sidebar's own flag, so the answer also holds before the window is
    // first shown; !isVisible() would call the sidebar collapsed then.
    return m_sidebar->isHidden();
}

// The gap between the two widths keeps the sidebar from flickering at a single limit. With limits
// of, say, 700 and 760, shrinking to 690 collapses it, growing to 730 changes nothing, and 760
// brings it back. A sidebar the user opens at 690 is collapsed again by the next resize that stays
// below 700.
void MainWindowController::applyCompactRule(int width)
{
    if (width < m_style.collapseBelow && !isSidebarCollapsed()) {
        setSidebarCollapsed(true);
        m_collapsedAutomatically = true;
        // Must follow the hiding: syncCollapsedState() clears the automatic flag whenever it finds
        // the sidebar showing.
        syncCollapsedState();
        return;
    }
    if (width >= m_style.expandAt && m_collapsedAutomatically && isSidebarCollapsed()) {
        setSidebarCollapsed(false);
        m_collapsedAutomatically = false;
    }
    syncCollapsedState();
}

// Opening a sidebar that was collapsed automatically clears the flag through syncCollapsedState().
// If the user then hides it again, that counts as their own choice and a wider window leaves it
// hidden.
void MainWindowController::toggleSidebar()
{
    setSidebarCollapsed(!isSidebarCollapsed());
    syncCollapsedState();
    saveWindowState();
}

void MainWindowController::setSidebarCollapsed(bool collapsed)
{
    m_sidebar->setHidden(collapsed);
}

void MainWindowController::syncCollapsedState()
{
    const bool collapsed = isSidebarCollapsed();
    if (!collapsed)
        m_collapsedAutomatically = false;
    if (collapsed == m_reportedCollapsed)
        return;
    m_reportedCollapsed = collapsed;
    // Queued, so listeners that connect after the constructor still hear of a sidebar restored as
    // collapsed. The value is captured, so two quick toggles arrive as two signals, each with its
    // own state.
    QMetaObject::invokeMethod(
        this, [this, collapsed] { emit sidebarCollapsedChanged(collapsed); }, Qt::QueuedConnection);
}

void MainWindowController::setSubtitle(const QString &subtitle)
{
    m_subtitle = subtitle;
    m_window->setWindowTitle(subtitle.isEmpty() ? QStringLiteral("Tessary") : QStringLiteral("Tessary — ") + subtitle);
}

void MainWindowController::showWindow()
{
    // Clears the minimised bit alone, so a maximised or full-screen window comes back as it was.
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    // A sheet open over the window takes every key: it comes forward with the keyboard, or what
    // the person types would go to a window that ignores it.
    if (QWidget *sheet = blockingSheet(m_window)) {
        sheet->raise();
        sheet->activateWindow();
    }
}

void MainWindowController::whenInFront(std::chrono::milliseconds limit, std::function<void(bool inFront)> done) const
{
    const auto inFront = [window = QPointer<QWidget>(m_window)] {
        if (!window || !window->isVisible() || showsWindowsToNobody())
            return false;
        // Walks up from the active window, so a sheet opened over the main window counts as the
        // main window being in front.
        for (const QWidget *active = QApplication::activeWindow(); active; active = active->parentWidget()) {
            if (active == window)
                return true;
        }
        return false;
    };
    if (inFront() || showsWindowsToNobody()) {
        // On this path `done` runs before whenInFront() returns, so callers must have their own
        // state ready first.
        done(inFront());
        return;
    }
    // The window system activates a window some time after it is asked to, if at all.
    auto *watch = new QObject(m_window);
    auto pending = std::make_shared<std::function<void(bool)>>(std::move(done));
    // Focus changes and the timer share `pending`, and the first to qualify empties it before
    // answering. With a limit of 500 ms and focus gained at 120 ms, `done` gets true and the timer
    // finds nothing left to call. Emptying it first also covers an answer that itself moves the
    // focus. The watch is deleted later because this code runs in one of its own connections.
    const auto finish = [watch, inFront, pending](bool limitPassed) {
        const bool forward = inFront();
        if (!*pending || (!forward && !limitPassed))
            return;
        const std::function<void(bool)> answer = std::exchange(*pending, nullptr);
        watch->deleteLater();
        answer(forward);
    };
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, watch, [finish] { finish(false); });
    QTimer::singleShot(limit, watch, [finish] { finish(true); });
}

void MainWindowController::saveWindowState()
{
    m_windowState.setValue(kFrameKey, QString::fromLatin1(m_window->saveGeometry().toBase64()));
    // A sidebar the narrow window collapsed is not the user's choice: it is stored as shown, so
    // that a wider window brings it back after a restart too.
    QVariantMap split;
    split.insert(kCollapsed, isSidebarCollapsed() && !m_collapsedAutomatically);
    // QSplitter counts a hidden pane as 0, so the width stored earlier is carried over instead.
    // With 260 stored, hiding the sidebar by hand writes collapsed as true and sidebarWidth still
    // as 260.
    if (!isSidebarCollapsed())
        split.insert(kSidebarWidth, m_split->sizes().value(0));
    else if (const QVariant previous = m_windowState.value(kSplitKey).toMap().value(kSidebarWidth); previous.isValid())
        split.insert(kSidebarWidth, previous);
    m_windowState.setValue(kSplitKey, split);
}

void MainWindowController::restoreWindowState()
{
    const QByteArray frame = QByteArray::fromBase64(m_windowState.value(kFrameKey).toString().toLatin1());
    // A missing frame and one Qt cannot restore are treated alike: the window gets its
    // first-launch size, centred on the usable screen area.
    if (frame.isEmpty() || !m_window->restoreGeometry(frame)) {
        const QRect visible = visibleScreenFrame(m_style);
        m_window->resize(firstLaunchContentSize(visible.size(), m_style));
        m_window->move(visible.center() - m_window->rect().center());
    }
    const QVariantMap split = m_windowState.value(kSplitKey).toMap();
    const int sidebarWidth = split.value(kSidebarWidth).toInt();
    // A missing width reads as 0 and leaves the splitter's own sizes. In a window 1000 wide, a
    // stored 260 asks for 260 and 740, or for the detail pane's minimum if that is larger.
    if (sidebarWidth > 0)
        m_split->setSizes({sidebarWidth, std::max(m_window->width() - sidebarWidth, m_style.detailMinimumWidth)});
    // The automatic flag stays false here, so this counts as the user's own collapse and widening
    // the window does not undo it.
    if (split.value(kCollapsed).toBool())
        setSidebarCollapsed(true);
}

// Each dimension is limited on its own. With a margin of 80 and a maximum of 1200 by 800, a 1440
// by 900 area gives 1200 by 800, and a 1024 by 700 area gives 944 by 620.
QSize MainWindowController::firstLaunchContentSize(const QSize &visibleFrame, const MainWindowStyle &style)
{
    return {std::min(visibleFrame.width() - style.firstLaunchMargin, style.firstLaunchMaximum.width()),
            std::min(visibleFrame.height() - style.firstLaunchMargin, style.firstLaunchMaximum.height())};
}

// Reading takes precedence over a manual scenario when both are set.
QString mainWindowSubtitle(bool scanning, bool manual, const std::optional<QString> &modelIdentifier)
{
    if (scanning)
        return QStringLiteral("Reading this Mac…");
    if (manual)
        return QStringLiteral("Manual scenario · ")
               + (modelIdentifier ? shortText(*modelIdentifier, kShownIdentifierLength) : QStringLiteral("no model"));
    return {};
}

} // namespace corbelan

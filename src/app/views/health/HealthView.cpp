/*
 * Lays out the Health section as a tab bar, a divider and one page, and keeps all three in step
 * with the models. User actions go to the model first; the binding then reads the tab and
 * recording state into a Shown value and passes it to showTab() and showRecording(). The sheet
 * takes a separate path: navigation changes, showing the frame and construction all end in
 * refreshSheet(), which compares the request with what is on screen.
 */
#include "views/health/HealthView.h"

#include "design/Divider.h"
#include "design/SegmentedControl.h"
#include "models/AppModel.h"
#include "models/HealthModel.h"
#include "views/common/ScreenBinding.h"
#include "views/health/RecordingBadge.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corbelan {

HealthView::HealthView(AppModel &model, HealthModel &health, PageMaker pages, SheetMaker macLibrary, QWidget *parent,
                       const HealthViewStyle &style)
    : QWidget(parent)
    , m_model(model)
    , m_health(health)
    , m_pages(std::move(pages))
    , m_macLibrary(std::move(macLibrary))
{
    setObjectName(QStringLiteral("section-health"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    m_tabBar = new QHBoxLayout;
    m_tabBar->setContentsMargins(style.horizontalInset, style.verticalInset, style.horizontalInset,
                                 style.verticalInset);
    m_tabBar->setSpacing(style.tabSpacing);
    m_tabs = new SegmentedControl(QStringLiteral("Health view"), QStringLiteral("health-tabs"), this);
    // Segments are added in the order of allHealthTabs(), because the handler below and showTab()
    // both convert between index and tab through that list.
    for (const HealthTab tab : allHealthTabs())
        m_tabs->addSegment(title(tab), QStringLiteral("health-tab-") + healthTabTable().toRaw(tab));
    m_tabs->setMaximumWidth(style.pickerMaximumWidth);
    connect(m_tabs, &SegmentedControl::segmentChosen, this, [this](int index) {
        // An index outside the list, such as -1, is ignored rather than used to read past its end.
        if (index >= 0 && index < allHealthTabs().size())
            m_health.setTab(allHealthTabs()[index]);
    });
    m_tabBar->addWidget(m_tabs, 1);
    m_tabBar->addStretch(0);
    m_column->addLayout(m_tabBar);
    m_column->addWidget(new Divider(Qt::Horizontal, this));

    connect(&m_model.navigation(), &NavigationState::stateChanged, this, &HealthView::refreshSheet);

    m_binding = new ScreenBinding(this);
    m_binding->follow(m_health, &HealthModel::vitalsStatusChanged)
        .follow(m_health, &HealthModel::recordingStatusChanged);
    m_binding->draw<Shown>(
        [this] {
            const HealthRecordingStatus &recording = m_health.recordingStatus();
            return Shown{m_health.tab(), recording.recording, recording.elapsed};
        },
        [this](const Shown &shown) {
            showTab(shown.tab);
            showRecording(shown.recording, shown.elapsed);
        });
    // Builds the first page before the constructor returns, so page() is already set for the
    // caller.
    m_binding->redraw();
    refreshSheet();
}

QDialog *HealthView::macLibrarySheet() const
{
    return m_sheet;
}

void HealthView::showTab(HealthTab tab)
{
    // The picker always shows the model's tab, whoever changed it.
    m_tabs->setSelectedIndex(int(allHealthTabs().indexOf(tab)));
    // The page pointer is tested too because m_pageTab starts as Vitals: without it, a first
    // request for Vitals would look already done and no page would be built.
    if (tab == m_pageTab && m_page)
        return;
    QWidget *next = m_pages ? m_pages(tab, this) : new QWidget(this);
    if (m_page) {
        // replaceWidget() hands back the old layout item, which the caller must delete; the page
        // widget itself is not deleted with it. That page is hidden at once and destroyed later
        // from the event loop, so a tab change started inside the page can still return through
        // it.
        delete m_column->replaceWidget(m_page, next);
        m_page->hide();
        m_page->deleteLater();
    } else {
        m_column->addWidget(next, 1);
    }
    m_page = next;
    m_pageTab = tab;
}

void HealthView::showRecording(bool recording, double elapsed)
{
    // True when the badge already matches the state: recording with a badge only updates the time,
    // and not recording without one does nothing. Past this block a badge has to be either created
    // or removed.
    if (recording == (m_badge != nullptr)) {
        if (m_badge)
            m_badge->setElapsed(elapsed);
        return;
    }
    if (recording) {
        m_badge = new RecordingBadge(
            elapsed, [this] { m_health.setTab(HealthTab::Workbench); }, this);
        m_tabBar->addWidget(m_badge, 0, Qt::AlignVCenter);
        return;
    }
    m_tabBar->removeWidget(m_badge);
    m_badge->hide();
    m_badge->deleteLater();
    // Cleared at once, although the widget lives until the event loop deletes it, so a session
    // that starts next gets a new badge.
    m_badge = nullptr;
}

void HealthView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A request made before the frame was on screen is presented now.
    refreshSheet();
}

void HealthView::refreshSheet()
{
    if (!m_model.navigation().showingMacLibrary()) {
        // A new sheet each time, so its history starts collapsed whenever it is shown again.
        if (m_sheet) {
            m_sheet->hide();
            m_sheet->deleteLater();
            m_sheet = nullptr;
        }
        return;
    }
    // The request stays set in the model while the frame is hidden, which is what lets showEvent()
    // pick it up later.
    if (!m_macLibrary || !isVisible())
        return;
    if (!m_sheet) {
        m_sheet = m_macLibrary(this);
        // Closing the sheet in any way only clears the request.
        connect(m_sheet, &QDialog::finished, this, [this] { m_model.setShowingMacLibrary(false); });
    }
    // Navigation can change for other reasons while the sheet is up, so a visible sheet is left
    // alone.
    if (!m_sheet->isVisible())
        m_sheet->open();
}

} // namespace corbelan

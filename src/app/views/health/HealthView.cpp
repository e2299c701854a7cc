#include "views/health/HealthView.h"

#include "design/Divider.h"
#include "design/SegmentedControl.h"
#include "models/AppModel.h"
#include "models/HealthModel.h"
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
    for (const HealthTab tab : allHealthTabs())
        m_tabs->addSegment(title(tab), QStringLiteral("health-tab-") + healthTabTable().toRaw(tab));
    m_tabs->setMaximumWidth(style.pickerMaximumWidth);
    connect(m_tabs, &SegmentedControl::segmentChosen, this, [this](int index) {
        if (index >= 0 && index < allHealthTabs().size())
            m_health.setTab(allHealthTabs()[index]);
    });
    m_tabBar->addWidget(m_tabs, 1);
    m_tabBar->addStretch(0);
    m_column->addLayout(m_tabBar);
    m_column->addWidget(new Divider(Qt::Horizontal, this));

    connect(&m_health, &HealthModel::tabChanged, this, &HealthView::showTab);
    connect(&m_health, &HealthModel::recordingChanged, this, &HealthView::showRecording);
    connect(&m_health, &HealthModel::recordingElapsedChanged, this, [this](double seconds) {
        if (m_badge)
            m_badge->setElapsed(seconds);
    });
    connect(&m_model.navigation(), &NavigationState::showingMacLibraryChanged, this, &HealthView::refreshSheet);

    m_pageTab = m_health.tab();
    m_page = m_pages ? m_pages(m_pageTab, this) : new QWidget(this);
    m_column->addWidget(m_page, 1);
    m_tabs->setSelectedIndex(int(allHealthTabs().indexOf(m_pageTab)));
    showRecording(m_health.isRecording());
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
    if (tab == m_pageTab && m_page)
        return;
    QWidget *next = m_pages ? m_pages(tab, this) : new QWidget(this);
    m_column->replaceWidget(m_page, next);
    m_page->hide();
    m_page->deleteLater();
    m_page = next;
    m_pageTab = tab;
}

void HealthView::showRecording(bool recording)
{
    if (recording == (m_badge != nullptr)) {
        if (m_badge)
            m_badge->setElapsed(m_health.recordingElapsed());
        return;
    }
    if (recording) {
        m_badge = new RecordingBadge(
            m_health.recordingElapsed(), [this] { m_health.setTab(HealthTab::Workbench); }, this);
        m_tabBar->addWidget(m_badge, 0, Qt::AlignVCenter);
        return;
    }
    m_tabBar->removeWidget(m_badge);
    m_badge->hide();
    m_badge->deleteLater();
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
    if (!m_macLibrary || !isVisible())
        return;
    if (!m_sheet) {
        m_sheet = m_macLibrary(this);
        // Closing the sheet in any way only clears the request.
        connect(m_sheet, &QDialog::finished, this, [this] { m_model.setShowingMacLibrary(false); });
    }
    if (!m_sheet->isVisible())
        m_sheet->open();
}

} // namespace corbelan

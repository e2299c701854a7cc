#include "DetailRootView.h"

#include "CompactSectionBar.h"
#include "KnowledgeErrorView.h"
#include "LoadingView.h"
#include "ManualEntrySheet.h"
#include "ManualScenarioBanner.h"
#include "SectionScreens.h"
#include "models/AppModel.h"
#include "views/health/HealthView.h"
#include "views/library/MacLibraryPresenter.h"

#include <QVBoxLayout>

namespace corbelan {

DetailContent detailContent(bool hasEngineError, bool scanning, bool hasAssessment)
{
    if (hasEngineError)
        return DetailContent::KnowledgeError;
    if (scanning || !hasAssessment)
        return DetailContent::Loading;
    return DetailContent::Section;
}

QString detailIdentityKey(AppSection section, bool manual, const std::optional<HardwareProfile> &profile)
{
    const QString model = profile ? profile->modelIdentifier.value_or(QString()) : QString();
    const QString version = profile ? profile->osVersion.value_or(QString()) : QString();
    return rawValue(section) + QLatin1Char('|') + (manual ? QStringLiteral("true") : QStringLiteral("false"))
           + QLatin1Char('|') + model + QLatin1Char('|') + version;
}

DetailRootView::DetailRootView(AppModel &model, Preferences &preferences, QWidget *parent)
    : Backdrop(parent)
    , m_model(model)
    , m_preferences(preferences)
{
    setObjectName(QStringLiteral("detail"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    m_sectionBar = new CompactSectionBar(this);
    m_banner = new ManualScenarioBanner(model, this);
    stack->addWidget(m_sectionBar);
    stack->addWidget(m_banner);
    connect(m_sectionBar, &CompactSectionBar::sectionChosen, &m_model, &AppModel::setSection);

    NavigationState &navigation = m_model.navigation();
    connect(&navigation, &NavigationState::sidebarCollapsedChanged, this, &DetailRootView::refreshBars);
    connect(&m_model, &AppModel::manualChanged, this, &DetailRootView::refreshBars);
    connect(&navigation, &NavigationState::sectionChanged, this, &DetailRootView::refreshBars);
    for (const auto signal : {&AppModel::manualChanged, &AppModel::scanningChanged})
        connect(&m_model, signal, this, &DetailRootView::refreshContent);
    connect(&navigation, &NavigationState::sectionChanged, this, &DetailRootView::refreshContent);
    connect(&m_model.scenario(), &ScenarioAssessment::engineErrorChanged, this, &DetailRootView::refreshContent);
    connect(&m_model, &AppModel::assessmentChanged, this, &DetailRootView::refreshContent);
    connect(&m_model, &AppModel::profileChanged, this, &DetailRootView::refreshContent);
    connect(&navigation, &NavigationState::showingManualEntryChanged, this, &DetailRootView::refreshSheet);
    // The Health frame presents the sheet over its own page.
    m_libraryPresenter = new MacLibraryPresenter(m_model, this, [this] {
        const auto *health = qobject_cast<HealthView *>(m_content);
        return health && health->presentsMacLibrary();
    });
    refreshBars();
    refreshContent();
    refreshSheet();
}

DetailRootView::~DetailRootView() = default;

void DetailRootView::refreshBars()
{
    m_sectionBar->setVisible(m_model.navigation().sidebarCollapsed());
    m_sectionBar->setSection(m_model.navigation().section());
    m_banner->setVisible(m_model.manual());
}

void DetailRootView::refreshContent()
{
    const std::optional<QString> &error = m_model.scenario().engineError();
    const AppSection section = m_model.navigation().section();
    const DetailContent kind = detailContent(error.has_value(), m_model.scanning(), m_model.assessment().has_value());
    QString key = detailIdentityKey(section, m_model.manual(), m_model.profile());
    if (kind == DetailContent::KnowledgeError)
        key = QStringLiteral("error|") + *error;
    else if (kind == DetailContent::Loading)
        key = QStringLiteral("loading");
    if (m_content && kind == m_kind && key == m_contentKey)
        return;

    QWidget *next = nullptr;
    switch (kind) {
    case DetailContent::KnowledgeError:
        next = new KnowledgeErrorView(
            *error, [this] { m_model.refresh(); }, this);
        break;
    case DetailContent::Loading:
        next = new LoadingView(this);
        break;
    case DetailContent::Section:
        next = makeSectionScreen(section, m_model, m_preferences, this);
        break;
    }
    next->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (m_content) {
        layout()->replaceWidget(m_content, next);
        m_content->hide();
        m_content->deleteLater();
    } else {
        static_cast<QVBoxLayout *>(layout())->addWidget(next, 1);
    }
    m_content = next;
    m_kind = kind;
    m_contentKey = key;
    if (m_libraryPresenter)
        m_libraryPresenter->refresh();
}

void DetailRootView::refreshSheet()
{
    if (!m_model.navigation().showingManualEntry()) {
        if (m_sheet)
            m_sheet->hide();
        return;
    }
    if (!m_sheet)
        m_sheet = new ManualEntrySheet(m_model, this);
    m_sheet->open();
}

} // namespace corbelan

/*
 * Keeps the detail side of the window in step with the app model. Signals from the model reach a
 * ScreenBinding, which takes a snapshot() of what should be visible and hands it to draw(). The
 * bars are updated in place, while the content widget is replaced only when its kind or key
 * differs from the one on screen. The manual entry sheet bypasses the binding and follows the
 * navigation state directly.
 */
#include "DetailRootView.h"

#include "CompactSectionBar.h"
#include "KnowledgeErrorView.h"
#include "LoadingView.h"
#include "ManualEntrySheet.h"
#include "ManualScenarioBanner.h"
#include "SectionScreens.h"
#include "models/AppModel.h"
#include "views/common/ScreenBinding.h"
#include "views/health/HealthView.h"
#include "views/library/MacLibraryPresenter.h"

#include <QVBoxLayout>

namespace corbelan {

DetailContent detailContent(bool hasEngineError, bool scanning, bool hasAssessment)
{
    if (hasEngineError)
        return DetailContent::KnowledgeError;
    // Scanning wins over an assessment that already exists: (false, true, true) gives Loading. A
    // new reading therefore replaces the section screen, and the screen built afterwards starts
    // from its initial state.
    if (scanning || !hasAssessment)
        return DetailContent::Loading;
    return DetailContent::Section;
}

QString detailIdentityKey(AppSection section, bool manual, const std::optional<HardwareProfile> &profile)
{
    // A missing profile and a profile without the value both give an empty part, so the separators
    // stay in place: with no profile and no manual entry the key ends in "|false||".
    const QString model = profile ? profile->modelIdentifier.value_or(QString()) : QString();
    const QString version = profile ? profile->osVersion.value_or(QString()) : QString();
    return rawValue(section) + QLatin1Char('|') + (manual ? QStringLiteral("true") : QStringLiteral("false"))
           + QLatin1Char('|') + model + QLatin1Char('|') + version;
}

// What the bars and the content show.
struct DetailRootView::Shown
{
    bool sidebarCollapsed = false;
    AppSection section = AppSection::Overview;
    bool manual = false;
    DetailContent kind = DetailContent::Loading;
    // The content's identity (detailIdentityKey), the error text or "loading".
    QString key;

    bool operator==(const Shown &) const = default;
};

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
    // A choice goes to the model, not straight to the content. The screen changes when the
    // navigation state reports back through the binding below.
    connect(m_sectionBar, &CompactSectionBar::sectionChosen, &m_model, &AppModel::setSection);

    NavigationState &navigation = m_model.navigation();
    m_binding = new ScreenBinding(this);
    m_binding->follow(m_model, &AppModel::macChanged)
        .follow(m_model, &AppModel::assessmentStateChanged)
        .follow(m_model.scenario(), &ScenarioAssessment::engineErrorChanged)
        .follow(navigation, &NavigationState::stateChanged);
    m_binding->draw<Shown>([this] { return snapshot(); }, [this](const Shown &shown) { draw(shown); });
    // The sheet opens and closes with its request at once, as a modal sheet must.
    connect(&navigation, &NavigationState::stateChanged, this, &DetailRootView::refreshSheet);
    // The Health frame presents the sheet over its own page.
    m_libraryPresenter = new MacLibraryPresenter(m_model, this, [this] {
        const auto *health = qobject_cast<HealthView *>(m_content);
        return health && health->presentsMacLibrary();
    });
    // The first state is drawn and the sheet checked by hand, because a request made before the
    // connections above would otherwise go unnoticed.
    m_binding->redraw();
    refreshSheet();
}

DetailRootView::~DetailRootView() = default;

DetailRootView::Shown DetailRootView::snapshot() const
{
    const NavigationState &navigation = m_model.navigation();
    const std::optional<QString> &error = m_model.scenario().engineError();
    Shown shown;
    shown.sidebarCollapsed = navigation.sidebarCollapsed();
    shown.section = navigation.section();
    shown.manual = m_model.manual();
    shown.kind = detailContent(error.has_value(), m_model.scanning(), m_model.assessment().has_value());
    // The error text is part of the key, so a different message builds a new view, while the same
    // message keeps the one on screen. Dereferencing is valid because this kind is chosen only
    // when the error has a value.
    if (shown.kind == DetailContent::KnowledgeError)
        shown.key = QStringLiteral("error|") + *error;
    else if (shown.kind == DetailContent::Loading)
        shown.key = QStringLiteral("loading");
    else
        shown.key = detailIdentityKey(shown.section, shown.manual, m_model.profile());
    return shown;
}

void DetailRootView::draw(const Shown &shown)
{
    m_sectionBar->setVisible(shown.sidebarCollapsed);
    m_sectionBar->setSection(shown.section);
    m_banner->setVisible(shown.manual);
    // A screen keeps its own state (scroll position, open disclosures) until its identity changes.
    if (!m_content || shown.kind != m_kind || shown.key != m_contentKey)
        replaceContent(shown.kind, shown.key);
}

// Builds the new widget first and swaps it into the old one's place in the layout, so the bars
// above are not touched. The kind and key are recorded last and are what draw() compares next
// time; leaving them stale would rebuild the screen on the next redraw.
void DetailRootView::replaceContent(DetailContent kind, const QString &key)
{
    QWidget *next = nullptr;
    switch (kind) {
    case DetailContent::KnowledgeError:
        next = new KnowledgeErrorView(
            m_model.scenario().engineError().value_or(QString()), [this] { m_model.refresh(); }, this);
        break;
    case DetailContent::Loading:
        next = new LoadingView(this);
        break;
    case DetailContent::Section:
        next = makeSectionScreen(m_model.navigation().section(), m_model, m_preferences, this);
        break;
    }
    next->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (m_content) {
        // The layout hands back the old widget's item, no longer its own.
        delete layout()->replaceWidget(m_content, next);
        // The old widget is out of the layout but still a child of this view, so it is hidden at
        // once. Deletion waits for the event loop because one of its own handlers may still be on
        // the call stack.
        m_content->hide();
        m_content->deleteLater();
    } else {
        // Only the first content is added this way; its stretch of 1 gives it the height the bars
        // leave, and later screens take over the slot.
        static_cast<QVBoxLayout *>(layout())->addWidget(next, 1);
    }
    m_content = next;
    m_kind = kind;
    m_contentKey = key;
    // This has to follow the assignment of m_content, which the presenter's callback inspects to
    // see whether the Health page shows the sheet itself.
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
    // The sheet is created on the first request and then kept: closing it only hides it, and the
    // next request opens the same object.
    if (!m_sheet)
        m_sheet = new ManualEntrySheet(m_model, this);
    // Section and sidebar changes arrive through the same signal, so a sheet that is already open
    // must not be opened again.
    if (!m_sheet->isVisible())
        m_sheet->open();
}

} // namespace corbelan

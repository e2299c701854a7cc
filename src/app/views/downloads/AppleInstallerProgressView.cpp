#include "views/downloads/AppleInstallerProgressView.h"

#include "design/DesignAccessibility.h"
#include "design/DisclosureButton.h"
#include "design/ExternalLink.h"
#include "design/LinkButton.h"
#include "design/NativeButton.h"
#include "design/Spinner.h"
#include "design/StatusGlyph.h"
#include "design/ThemedLabel.h"
#include "media/AppleInstallerFetchPolicy.h"
#include "models/LiveValues.h"
#include "models/PreflightModel.h"
#include "views/common/ClearLayout.h"
#include "views/common/OfficialLinks.h"
#include "views/common/PaneLayout.h"
#include "views/common/PreflightWidgets.h"
#include "views/common/ScreenBinding.h"
#include "views/downloads/DownloadsWidgets.h"
#include "views/downloads/DownloadsWording.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corbelan {

AppleInstallerProgressView::State AppleInstallerProgressView::State::from(const PreflightModel &preflight)
{
    State state;
    state.fetching = preflight.fetchingAppleInstaller();
    state.status = preflight.appleFetchStatus();
    state.message = preflight.appleFetchMessage();
    state.failed = preflight.appleFetchFailed();
    state.diagnostic = preflight.appleFetchDiagnostic();
    state.fetchedVersion = preflight.appleFetchedVersion();
    state.catalogError = preflight.appleInstallerError();
    state.checkingList = preflight.checkingAppleInstallers();
    return state;
}

AppleInstallerProgressView::State controlsOf(AppleInstallerProgressView::State state)
{
    state.status = controlsOf(state.status);
    return state;
}

AppleInstallerProgressView::AppleInstallerProgressView(PreflightModel &live, Actions actions, bool showsCatalogError,
                                                       QWidget *parent, const DownloadsStyle &style)
    : QWidget(parent)
    , m_live(live)
    , m_actions(std::move(actions))
    , m_showsCatalogError(showsCatalogError)
    , m_style(style)
    , m_kept(this)
{
    setObjectName(QStringLiteral("installer-download-status"));
    m_layout = stacked(this, Theme::Space::s);
    rebuild();
    // Each step of a running download moves the labels in place.
    auto *binding = new ScreenBinding(this);
    binding->follow(m_live, &PreflightModel::appleInstallerStateChanged);
    binding->draw<std::optional<AppleInstallerDownloadStatus>>(
        [this] { return liveStatus(); },
        [this](const std::optional<AppleInstallerDownloadStatus> &status) {
            if (!status)
                return;
            m_state.status = *status;
            updateLive();
        });
    binding->redraw();
}

std::optional<AppleInstallerDownloadStatus> AppleInstallerProgressView::liveStatus() const
{
    if (!m_state.fetching || !m_live.fetchingAppleInstaller())
        return std::nullopt;
    const AppleInstallerDownloadStatus &status = m_live.appleFetchStatus();
    if (controlsOf(status) != controlsOf(m_state.status))
        return std::nullopt;
    return status;
}

AppleInstallerProgressView *AppleInstallerProgressView::forModel(PreflightModel &preflight, bool showsCatalogError,
                                                                 QWidget *parent)
{
    Actions actions;
    actions.stopDownload = [&preflight] { preflight.cancelAppleInstallerFetch(); };
    actions.checkAgain = [&preflight] { preflight.checkAppleInstallers(); };
    actions.openLink = [](const QString &address) { ExternalLink::open(address); };
    auto *view = new AppleInstallerProgressView(preflight, std::move(actions), showsCatalogError, parent);
    auto *binding = new ScreenBinding(view);
    binding->follow(preflight, &PreflightModel::appleInstallerStateChanged);
    binding->draw<State>([&preflight] { return controlsOf(State::from(preflight)); },
                         [view](const State &state) { view->setState(state); });
    binding->redraw();
    return view;
}

void AppleInstallerProgressView::setState(const State &state)
{
    if (controlsOf(state) == controlsOf(m_state)) {
        // A state that brings live values of its own (drawn from a reading rather than a running
        // download of the controller) moves them in place too.
        if (state.status != controlsOf(state.status) && state.status != m_state.status) {
            m_state.status = state.status;
            updateLive();
        }
        return;
    }
    m_state = state;
    // Given by its controls, a running download is drawn with the controller's live values.
    if (const std::optional<AppleInstallerDownloadStatus> live = liveStatus())
        m_state.status = *live;
    rebuild();
}

void AppleInstallerProgressView::updateLive()
{
    const AppleInstallerDownloadStatus &status = m_state.status;
    if (m_title)
        m_title->setText(DownloadsWording::fetchTitle(status, m_state.message));
    if (m_elapsed)
        m_elapsed->setText(DownloadsWording::elapsedLine(status));
    if (m_activeBar)
        m_activeBar->setAccessibleName(status.title());
    if (!status.percent)
        return;
    if (m_percent)
        m_percent->setText(QString::number(*status.percent) + QLatin1Char('%'));
    if (m_bar) {
        m_bar->setProgress(*status.percent, 100);
        m_bar->setAccessibleDescription(QString::number(*status.percent) + QStringLiteral(" percent"));
    }
}

void AppleInstallerProgressView::rebuild()
{
    m_kept.beginRedraw();
    clearLayout(m_layout);
    m_title = nullptr;
    m_percent = nullptr;
    m_bar = nullptr;
    m_activeBar = nullptr;
    m_elapsed = nullptr;
    if (m_showsCatalogError && !m_state.fetching && !m_state.fetchedVersion && m_state.catalogError)
        m_layout->addWidget(makeFactLabel(
            Fact(*m_state.catalogError, false, QStringLiteral("installer-apple-error"), Tone::Caution), this));
    if (m_state.fetching)
        addDownloading();
    else if (m_state.message)
        addOutcome();
    else if (m_state.checkingList)
        m_layout->addWidget(spinnerLine(m_style.smallSpinner, QStringLiteral("Loading Apple’s available installers…"),
                                        Theme::Font::supporting(), QStringLiteral("installer-catalog-loading"), this));
    // An empty block takes no room in its column.
    setVisible(m_layout->count() > 0);
    showLaidOut(m_layout);
    m_kept.endRedraw();
}

void AppleInstallerProgressView::addDownloading()
{
    const AppleInstallerDownloadStatus &status = m_state.status;
    const bool percent = DownloadsWording::showsPercent(status);

    QWidget *title = nullptr;
    QHBoxLayout *titleRow = rowIn(title, Theme::Space::s, this);
    auto *spinner = new Spinner(title);
    spinner->setFixedSize(m_style.titleSpinner, m_style.titleSpinner);
    markDecorative(spinner);
    titleRow->addWidget(spinner, 0, Qt::AlignVCenter);
    m_title = textLabel(DownloadsWording::fetchTitle(status, m_state.message), Theme::Font::bodyMedium(),
                        Theme::Color::text, title, QStringLiteral("installer-fetch-preparing"));
    titleRow->addWidget(m_title, 1, Qt::AlignVCenter);
    if (percent) {
        m_percent = new ThemedLabel(QString::number(*status.percent) + QLatin1Char('%'), Theme::Font::bodyMedium(),
                                    Theme::Color::accent, ThemedLabel::Wrap::Off, title);
        m_percent->setObjectName(QStringLiteral("installer-fetch-percent"));
        titleRow->addWidget(m_percent, 0, Qt::AlignVCenter);
    }
    m_layout->addWidget(title);

    if (percent) {
        auto *bar = new DeterminateProgress(*status.percent, 100, this);
        bar->setObjectName(QStringLiteral("installer-fetch-progress"));
        bar->setAccessibleName(QStringLiteral("Apple installer stage progress"));
        bar->setAccessibleDescription(QString::number(*status.percent) + QStringLiteral(" percent"));
        m_layout->addWidget(bar);
        m_bar = bar;
    } else {
        auto *bar = new IndeterminateProgress(this);
        bar->setObjectName(QStringLiteral("installer-fetch-active"));
        // The phase, never the message: the bar speaks for the stage it shows.
        bar->setAccessibleName(status.title());
        bar->setFixedHeight(m_style.indeterminateHeight);
        m_layout->addWidget(bar);
        m_activeBar = bar;
    }

    m_elapsed = supportingLabel(DownloadsWording::elapsedLine(status), this, QStringLiteral("installer-fetch-elapsed"));
    m_layout->addWidget(m_elapsed);
    if (status.waiting)
        m_layout->addWidget(supportingLabel(QString::fromUtf8(DownloadsWording::kStallNote), this));
    m_layout->addWidget(
        natural(new NativeButton(QStringLiteral("Stop Download"), NativeButton::Role::Secondary,
                                 QStringLiteral("installer-fetch-cancel"), m_actions.stopDownload, this)),
        0, Qt::AlignLeft);
}

void AppleInstallerProgressView::addOutcome()
{
    QWidget *message = nullptr;
    QHBoxLayout *messageRow = rowIn(message, Theme::Space::s, this);
    if (m_state.fetchedVersion) {
        auto *glyph = new StatusGlyph(GlyphMark::Check, Tone::Positive, m_style.messageGlyph, message);
        messageRow->addWidget(glyph, 0, Qt::AlignTop);
    }
    messageRow->addWidget(textLabel(*m_state.message, Theme::Font::body(), Theme::Color::text, message,
                                    QStringLiteral("installer-fetch-status")),
                          1, Qt::AlignTop);
    m_layout->addWidget(message);

    if (m_state.failed) {
        m_layout->addWidget(supportingLabel(AppleInstallerFetchPolicy::alternative(), this));
        QWidget *links = nullptr;
        QHBoxLayout *linkRow = rowIn(links, Theme::Space::m, this);
        linkRow->addWidget(
            natural(new LinkButton(QStringLiteral("Check Again"), LinkButton::Kind::Command,
                                   QStringLiteral("installer-fetch-retry"), m_actions.checkAgain, links)));
        linkRow->addWidget(natural(new LinkButton(
            QStringLiteral("Apple’s download guide"), LinkButton::Kind::External,
            QStringLiteral("installer-fetch-apple-guide"),
            [open = m_actions.openLink] {
                if (open)
                    open(QString::fromLatin1(OfficialLinks::appleDownload));
            },
            links)));
        linkRow->addWidget(natural(new LinkButton(
            QStringLiteral("Official OCLP installer guide"), LinkButton::Kind::External,
            QStringLiteral("installer-fetch-alternative"),
            [open = m_actions.openLink] {
                if (open)
                    open(QString::fromLatin1(OfficialLinks::oclpInstaller));
            },
            links)));
        linkRow->addStretch(1);
        m_layout->addWidget(links);
    }

    if (!m_state.diagnostic.isEmpty()) {
        auto *disclosure = new DisclosureButton(QStringLiteral("Apple download diagnostics"), m_details,
                                                QStringLiteral("installer-fetch-diagnostics"), this);
        connect(disclosure, &DisclosureButton::toggled, this, [this](bool expanded) {
            m_details = expanded;
            rebuild();
        });
        m_layout->addWidget(disclosure, 0, Qt::AlignLeft);
        if (m_details)
            m_layout->addWidget(textLabel(m_state.diagnostic, Theme::Font::mono(), Theme::Color::secondaryText, this,
                                          QStringLiteral("installer-fetch-diagnostics-text")));
    }
}

} // namespace corbelan

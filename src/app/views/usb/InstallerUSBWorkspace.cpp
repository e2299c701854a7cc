/*
 * Lays out the installer-USB page and fills it from a set of readings. The constructor builds the
 * fixed frame once, with the embedded widgets placed around two layouts, m_dynamic and m_links.
 * Whenever the readings change or the recreate disclosure is toggled, rebuild() empties both
 * layouts and fills them again, while the embedded widgets stay where they are. Presses leave
 * through the callbacks in m_actions; what they bring about comes back through setReadings().
 */
#include "views/usb/InstallerUSBWorkspace.h"

#include "design/DisclosureButton.h"
#include "design/Divider.h"
#include "design/LinkButton.h"
#include "design/NativeButton.h"
#include "design/QuietButton.h"
#include "design/SurfacePanel.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"
#include "views/common/ClearLayout.h"
#include "views/common/PaneHeader.h"
#include "views/common/PaneLayout.h"
#include "views/common/PreflightWidgets.h"
#include "views/usb/InstallerUSBText.h"

#include <QVBoxLayout>

namespace corbelan {

namespace {

// Makes a primary button that keeps its hinted size instead of stretching with the layout. The
// caller still has to place it and set whether it is enabled.
NativeButton *primary(const QString &title, const QString &identifier, std::function<void()> action, QWidget *parent)
{
    auto *made = new NativeButton(title, NativeButton::Role::Primary, identifier, std::move(action), parent);
    made->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return made;
}

} // namespace

// Embedded widgets are optional, and a null one simply leaves no gap. The order in which the panel
// is filled is the order on screen: heading, target picker, m_dynamic, Apple download progress,
// divider, m_links.
InstallerUSBWorkspace::InstallerUSBWorkspace(Readings readings, Actions actions, Embedded embedded, QWidget *parent)
    : QWidget(parent)
    , m_readings(std::move(readings))
    , m_actions(std::move(actions))
    , m_kept(this)
{
    setObjectName(QStringLiteral("installer-usb-page"));
    QVBoxLayout *page = stacked(this, Theme::Space::l);
    page->addWidget(new PaneHeader(QStringLiteral("Installer USB"), std::nullopt, nullptr, this));

    auto *panelContent = new QWidget;
    QVBoxLayout *panel = stacked(panelContent, Theme::Space::m,
                                 QMargins(Theme::Space::l, Theme::Space::l, Theme::Space::l, Theme::Space::l));
    panel->addWidget(headingLabel(QStringLiteral("Choose macOS"), Theme::Font::section(), panelContent));
    if (embedded.targetPicker) {
        embedded.targetPicker->setAccessibleName(QStringLiteral("Installer macOS version"));
        panel->addWidget(embedded.targetPicker, 0, Qt::AlignLeft);
    }
    // Added to the panel while still empty, to hold its place between the picker and the progress
    // widget. rebuild() later changes its contents without touching its neighbours.
    m_dynamic = new QVBoxLayout;
    m_dynamic->setSpacing(Theme::Space::m);
    panel->addLayout(m_dynamic);
    if (embedded.appleInstallerProgress)
        panel->addWidget(embedded.appleInstallerProgress);
    panel->addWidget(new Divider(Qt::Horizontal, panelContent));
    m_links = new QVBoxLayout;
    m_links->setSpacing(Theme::Space::m);
    panel->addLayout(m_links);
    SurfacePanel *surface = groupedSurface(panelContent, this);
    surface->setObjectName(QStringLiteral("usb-workspace-panel"));
    page->addWidget(surface);
    if (embedded.connectedUSB)
        page->addWidget(embedded.connectedUSB);
    // Takes up the spare height, so the panels stay at the top of a tall window.
    page->addStretch(1);
    // Must come last, since it fills m_dynamic and m_links, which have to exist by then.
    rebuild();
}

// Equal readings return early, so a repeated update doesn't replace buttons under the pointer or
// the focus. The callbacks are no part of the comparison; they stay as given to the constructor.
void InstallerUSBWorkspace::setReadings(Readings readings)
{
    if (readings == m_readings)
        return;
    m_readings = std::move(readings);
    rebuild();
}

// Everything in the two layouts is made anew here, so no pointer to one of those widgets may be
// kept across a call. All clearing and filling happens between beginRedraw() and endRedraw(), and
// an early return added in between would leave that pair open.
void InstallerUSBWorkspace::rebuild()
{
    m_kept.beginRedraw();
    clearLayout(m_dynamic);
    clearLayout(m_links);
    // Said once, before the person picks an installer and a drive only to be refused.
    if (m_readings.creationUnavailable)
        m_dynamic->addWidget(makeFactLabel(
            Fact(*m_readings.creationUnavailable, false, QStringLiteral("usb-workspace-unavailable"), Tone::Caution),
            this));
    if (m_readings.matchingInstallerUSB)
        addExistingUSB(*m_readings.matchingInstallerUSB);
    // Runs before the error label is added, so the error appears below the installer choice.
    // addInstallerChoice() counts on that label when it returns without a line of its own.
    addInstallerChoice();
    if (m_readings.appleInstallerError)
        m_dynamic->addWidget(textLabel(*m_readings.appleInstallerError, Theme::Font::supporting(), Theme::Color::text,
                                       this, QStringLiteral("usb-workspace-apple-error")));

    // Builds a press handler for a link. It keeps a copy of the openLink callback but only the
    // pointer to the address, so the address must be a string that outlives the button, such as a
    // constant. An empty callback makes the press do nothing.
    const auto open = [this](const char *address) {
        return [openLink = m_actions.openLink, address] {
            if (openLink)
                openLink(QString::fromLatin1(address));
        };
    };
    m_links->addWidget(new LinkButton(QStringLiteral("Apple installer options"), LinkButton::Kind::External,
                                      QStringLiteral("usb-acquisition-apple"), open(kAppleOptions), this),
                       0, Qt::AlignLeft);
    if (m_readings.requiresOpenCore)
        m_links->addWidget(new LinkButton(QStringLiteral("OCLP installer instructions"), LinkButton::Kind::External,
                                          QStringLiteral("usb-acquisition-oclp"), open(kPatcherInstaller), this),
                           0, Qt::AlignLeft);
    auto *check = new QuietButton(m_readings.checkingAppleInstallers ? QStringLiteral("Checking Apple…")
                                                                     : QStringLiteral("Check Again"),
                                  QStringLiteral("usb-workspace-check-apple"), m_actions.checkAppleInstallers, this);
    // Also disabled while an Apple installer is being fetched, though the title changes only
    // during a check. A missing callback disables it too.
    check->setEnabled(!m_readings.checkingAppleInstallers && !m_readings.fetchingAppleInstaller
                      && bool(m_actions.checkAppleInstallers));
    m_links->addWidget(check, 0, Qt::AlignLeft);
    // The press shows while the rescan runs; what it found shows in the installer choice above.
    auto *rescan = new QuietButton(m_readings.scanningLocal ? QStringLiteral("Rescanning…")
                                                            : QStringLiteral("Rescan Local Installers"),
                                   QStringLiteral("usb-rescan-local"), m_actions.rescanLocalInstallers, this);
    rescan->setEnabled(!m_readings.scanningLocal && bool(m_actions.rescanLocalInstallers));
    m_links->addWidget(rescan, 0, Qt::AlignLeft);
    showLaidOut(m_dynamic);
    showLaidOut(m_links);
    m_kept.endRedraw();
}

// Shows a connected USB that already holds the wanted installer, with a way to keep it and a
// disclosure for making it again. The whole block is one widget, so clearing m_dynamic removes it
// in one piece. The macOS name is left out when unknown, and the title then reads "Existing macOS
// installer USB".
void InstallerUSBWorkspace::addExistingUSB(const RecoveryUSBReport &report)
{
    auto *block = new QWidget(this);
    block->setObjectName(QStringLiteral("usb-workspace-existing-block"));
    QVBoxLayout *layout = stacked(block, Theme::Space::s);
    layout->addWidget(textLabel(QStringLiteral("Existing macOS ")
                                    + (m_readings.targetName ? *m_readings.targetName + QLatin1Char(' ') : QString())
                                    + QStringLiteral("installer USB"),
                                Theme::Font::rowTitle(), Theme::Color::text, block,
                                QStringLiteral("usb-workspace-existing")));
    layout->addWidget(textLabel(report.name + QStringLiteral(" · ") + report.id, Theme::Font::supporting(),
                                Theme::Color::secondaryText, block));
    NativeButton *continueButton = primary(QStringLiteral("Continue with This USB"),
                                           QStringLiteral("usb-workspace-continue"), m_actions.continueWithUSB, block);
    continueButton->setEnabled(bool(m_actions.continueWithUSB));
    layout->addWidget(continueButton, 0, Qt::AlignLeft);
    layout->addWidget(textLabel(QStringLiteral("Keep this installer. No download or erase is needed. Startup has not "
                                               "been tested."),
                                Theme::Font::supporting(), Theme::Color::text, block));
    auto *recreate = new DisclosureButton(QStringLiteral("Recreate installer instead…"), m_recreateExpanded,
                                          QStringLiteral("usb-workspace-recreate"), block);
    // The open state is kept in the page because the button itself is replaced on each rebuild;
    // new readings therefore don't fold it shut. rebuild() clears the layout that holds this
    // button, so nothing after that call may use it.
    connect(recreate, &DisclosureButton::toggled, this, [this](bool expanded) {
        m_recreateExpanded = expanded;
        rebuild();
    });
    layout->addWidget(recreate, 0, Qt::AlignLeft);
    m_dynamic->addWidget(block);
}

// Shows the first answer that applies: a running USB check, nothing while a matching USB is
// offered and the disclosure is closed, an installer in Applications, Apple's newest offer, and
// last a line on availability. Each step returns, so at most one main button appears, and a local
// copy spares the download.
void InstallerUSBWorkspace::addInstallerChoice()
{
    const bool matching = m_readings.matchingInstallerUSB.has_value();
    // Waits for the check before offering to create a USB, since it may still turn up one that can
    // be used as it is. A match already found skips the wait.
    if (!matching && m_readings.verifyingRecoveryUSB) {
        m_dynamic->addWidget(textLabel(QStringLiteral("Checking connected USBs…"), Theme::Font::body(),
                                       Theme::Color::text, this, QStringLiteral("usb-workspace-checking")));
        return;
    }
    if (matching && !m_recreateExpanded)
        return;
    if (const std::optional<LocalInstaller> local =
            InstallerUSBText::localInstaller(m_readings.installers, m_readings.target)) {
        m_dynamic->addWidget(textLabel(local->name + QStringLiteral(" · Installer in Applications"),
                                       Theme::Font::body(), Theme::Color::text, this,
                                       QStringLiteral("usb-local-installer")));
        NativeButton *choose = primary(
            QStringLiteral("Choose USB…"), QStringLiteral("usb-workspace-choose"),
            [choose = m_actions.chooseUSB, installer = *local] {
                if (choose)
                    choose(installer);
            },
            this);
        choose->setEnabled(bool(m_actions.chooseUSB));
        m_dynamic->addWidget(choose, 0, Qt::AlignLeft);
        return;
    }
    const QList<AppleFullInstaller> offers = InstallerUSBText::appleOffers(
        m_readings.appleInstallers.value_or(QList<AppleFullInstaller>()), m_readings.target);
    if (!offers.isEmpty()) {
        // appleOffers() puts the newest version first. This is a reference into a local list, so
        // the handler below copies the installer instead of capturing the reference.
        const AppleFullInstaller &newest = offers.first();
        m_dynamic->addWidget(textLabel(QStringLiteral("Apple offers macOS ") + newest.version, Theme::Font::body(),
                                       Theme::Color::text, this, QStringLiteral("usb-apple-offer")));
        NativeButton *download = primary(
            m_readings.fetchingAppleInstaller ? QStringLiteral("Downloading…") : QStringLiteral("Download from Apple…"),
            QStringLiteral("usb-workspace-download"),
            [fetch = m_actions.fetchAppleInstaller, installer = newest] {
                if (fetch)
                    fetch(installer);
            },
            this);
        download->setEnabled(!m_readings.fetchingAppleInstaller && bool(m_actions.fetchAppleInstaller));
        m_dynamic->addWidget(download, 0, Qt::AlignLeft);
        return;
    }
    // A list that failed to load is not loading: its error line says what happened.
    if (!m_readings.appleInstallers && m_readings.appleInstallerError && !m_readings.checkingAppleInstallers)
        return;
    // Reached with a loaded list that has no match, or with no list yet. During a repeat check
    // after a failure it says "Loading…" again, although the earlier error may still stand below.
    m_dynamic->addWidget(textLabel(InstallerUSBText::availability(m_readings.appleInstallers.has_value()),
                                   Theme::Font::body(), Theme::Color::text, this,
                                   QStringLiteral("usb-installer-availability")));
}

} // namespace corbelan

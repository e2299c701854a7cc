/*
 * Draws the Downloads page from a State value. stateOf copies what the page needs out of the two
 * models, and draw builds a new widget tree from that copy and swaps it in, so the section
 * builders read the State and change no model. Clicks go back through the Actions callbacks, and
 * forModels connects both directions: callbacks to the preflight model, and model signals to the
 * binding that redraws. Two parts also work from the live model: the byte count of a running
 * patcher download, updated in place, and the Apple progress view, which comes from m_kept.
 */
#include "views/downloads/DownloadsView.h"

#include "compat/engine/CompatibilityAssessment.h"
#include "design/Appearance.h"
#include "design/DesignAccessibility.h"
#include "design/Divider.h"
#include "design/ExternalLink.h"
#include "design/LinkButton.h"
#include "design/NativeButton.h"
#include "design/SectionHeading.h"
#include "design/Spinner.h"
#include "design/StatusGlyph.h"
#include "design/SurfacePanel.h"
#include "design/ThemedLabel.h"
#include "media/DownloadPolicy.h"
#include "models/AppModel.h"
#include "models/LiveValues.h"
#include "models/PreflightModel.h"
#include "models/ScenarioAssessment.h"
#include "platform/SystemNames.h"
#include "views/common/FollowWork.h"
#include "views/common/Formats.h"
#include "views/common/OfficialLinks.h"
#include "views/common/PaneHeader.h"
#include "views/common/PaneLayout.h"
#include "views/common/PatcherReleaseNote.h"
#include "views/common/PreflightWidgets.h"
#include "views/common/ScreenBinding.h"
#include "views/downloads/DownloadsWidgets.h"
#include "views/downloads/DownloadsWording.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

namespace corbelan {

namespace {

using namespace DownloadsWording;

// Card rows and the dividers between them use this same inset, so a divider starts where the row's
// text starts. Changing it moves both.
constexpr int kPadding = Theme::Space::l;

// The channel word on its tone's fill.
class ChannelBadge final : public QWidget
{
public:
    // One tone picks both the text colour, given to the label here, and the fill, painted below.
    // The layout margins are the only source of padding, so the badge's size follows its text.
    ChannelBadge(const QString &text, Tone tone, const DownloadsStyle &style, QWidget *parent)
        : QWidget(parent)
        , m_tone(tone)
        , m_radius(style.channelRadius)
    {
        auto *label =
            new ThemedLabel(text, Theme::Font::eyebrow(), Theme::Color::tone(tone), ThemedLabel::Wrap::Off, this);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(style.channelPaddingX, style.channelPaddingY, style.channelPaddingX,
                                   style.channelPaddingY);
        layout->addWidget(label);
        setAccessibleName(text);
        // The fill is resolved while painting, so a switch between light and dark needs no more
        // than a repaint. Passing this as context drops the connection when a redraw destroys the
        // badge; the shared Appearance lives on and would otherwise call into a deleted widget.
        connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without this the default pen would outline the pill in addition to filling it.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Appearance::shared().resolve(Theme::Color::toneFill(m_tone)));
        painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }

private:
    // The tone is kept rather than a colour, because the colour it stands for depends on the
    // appearance at the time of painting.
    Tone m_tone;
    int m_radius;
};

// A hairline that starts `inset` in from the leading edge.
QWidget *indentedDivider(int inset, QWidget *parent)
{
    auto *frame = new QWidget(parent);
    QVBoxLayout *layout = stacked(frame, 0, QMargins(inset, 0, 0, 0));
    layout->addWidget(new Divider(Qt::Horizontal, frame));
    return frame;
}

// A button whose action may be missing: then it is shown disabled.
NativeButton *button(const QString &title, const QString &identifier, std::function<void()> action, bool enabled,
                     QWidget *parent)
{
    // Must be read before the action is moved into the control: a moved-from std::function is in
    // an unspecified state, so testing it afterwards could disable a working button or enable a
    // dead one.
    const bool available = static_cast<bool>(action);
    auto *control = new NativeButton(title, NativeButton::Role::Secondary, identifier, std::move(action), parent);
    control->setEnabled(enabled && available);
    return natural(control);
}

// Follows the same rule as button(): the link is enabled if the caller allows it and there is an
// action to run, with the action tested before it is moved away.
LinkButton *link(const QString &title, LinkButton::Kind kind, const QString &identifier, std::function<void()> action,
                 bool enabled, QWidget *parent)
{
    const bool available = static_cast<bool>(action);
    auto *control = new LinkButton(title, kind, identifier, std::move(action), parent);
    control->setEnabled(enabled && available);
    return natural(control);
}

// Ties an argument to a one-argument action, giving the plain callback that button() and link()
// take. Both are copied into the closure, so the control does not depend on the State it was drawn
// from, which may be gone by the time of the click.
template <typename Argument>
std::function<void()> bound(const std::function<void(const Argument &)> &action, const Argument &argument)
{
    // An empty action has to stay empty. Wrapped in a lambda it would count as present, the
    // control would be enabled, and the click would throw std::bad_function_call.
    if (!action)
        return {};
    return [action, argument] { action(argument); };
}

// A column of `spacing` in a new widget, padded on every edge.
QVBoxLayout *paddedColumn(QWidget *&owner, int spacing, QWidget *parent, const QString &identifier = {})
{
    // The new widget is handed back through owner, overwriting whatever the pointer held, while
    // the return value is its layout. Callers need both: the layout to fill, and the widget as
    // parent for the children.
    owner = new QWidget(parent);
    owner->setObjectName(identifier);
    return stacked(owner, spacing, QMargins(kPadding, kPadding, kPadding, kPadding));
}

QDateTime toTheMinute(const QDateTime &moment)
{
    // Drops seconds and milliseconds, so readings taken within one minute compare equal. For
    // example, 83456 ms since the epoch has a remainder of 23456 and becomes 60000.
    return moment.addMSecs(-(moment.toMSecsSinceEpoch() % 60000));
}

} // namespace

// The source and draw function are registered before redraw() is called, since the binding has
// nothing to draw until then. showEvent reads m_source too, so the view keeps it for its whole
// life.
DownloadsView::DownloadsView(PreflightModel &live, std::function<State()> source, Actions actions, QWidget *parent,
                             const DownloadsStyle &style)
    : PaneScrollArea(parent)
    , m_live(live)
    , m_source(std::move(source))
    , m_actions(std::move(actions))
    , m_style(style)
    , m_binding(new ScreenBinding(this))
    , m_kept(this)
{
    setObjectName(QStringLiteral("downloads"));
    m_binding->draw<State>(m_source, [this](const State &state) { draw(state); });
    m_binding->redraw();
}

// Gathers everything in one pass and touches no widget. Whatever the page shows from the models
// should come through here, as the builders receive the State alone.
DownloadsView::State DownloadsView::stateOf(const AppModel &model, const PreflightModel &preflight,
                                            const std::function<QDateTime()> &now)
{
    State state;
    state.manual = model.manual();
    // Without an assessment, modelId and requiresOpenCore keep their defaults. hasAssessment is
    // what tells such a default from a real answer, so readers must look at it first.
    if (const std::optional<CompatibilityAssessment> &assessment = model.assessment()) {
        state.hasAssessment = true;
        state.modelId = assessment->modelId;
        state.requiresOpenCore = assessment->requiresOpenCore();
    }
    state.offers = model.scenario().reviewedPatcherPackages();
    state.reviewed = model.scenario().reviewedPatcherReleases();
    state.releases = model.releases();
    state.patcher = preflight.patcher();
    state.installers = preflight.installers();
    state.appleInstallers = preflight.appleInstallers();
    state.appleCheckedAt = preflight.appleInstallersCheckedAt();
    state.appleTriedAt = preflight.appleInstallerState().appleInstallersTriedAt;
    state.appleError = preflight.appleInstallerError();
    state.checkingApple = preflight.checkingAppleInstallers();
    state.fetchingApple = preflight.fetchingAppleInstaller();
    state.download = controlsOf(preflight.download());
    state.downloadVersion = preflight.downloadVersion();
    // Asks for a saved record per offer and files it under the offer's version, the key actionRow
    // looks up. Offers without a record are left out, so absence from the map means nothing is
    // saved. This has to come after state.offers is filled.
    for (const PatcherDownloadOffer &offer : state.offers) {
        if (const auto record = preflight.savedPackageFor(offer))
            state.saved.insert(offer.version, *record);
    }
    state.snapshot = preflight.resourceChecks().releases;
    state.checkingReleases = preflight.checkingOfficialReleases();
    state.releaseError = preflight.officialReleaseError();
    state.fetch = controlsOf(AppleInstallerProgressView::State::from(preflight));
    // An empty clock falls back to the system time. Cutting to the minute keeps the State from
    // differing on each reading just because some seconds went by.
    state.now = toTheMinute(now ? now() : QDateTime::currentDateTime());
    return state;
}

// The callbacks and the state source hold both models by reference, so the models must outlive the
// view. All the actions are set here, which leaves the enabled flags alone to decide what can be
// clicked.
DownloadsView *DownloadsView::forModels(AppModel &model, PreflightModel &preflight, QWidget *parent,
                                        std::function<QDateTime()> now)
{
    Actions actions;
    actions.ensureAppleInstallers = [&preflight] { preflight.ensureAppleInstallers(); };
    actions.refreshPreparation = [&preflight] { preflight.refresh(); };
    actions.checkAppleInstallers = [&preflight] { preflight.checkAppleInstallers(); };
    actions.fetchAppleInstaller = [&preflight](const AppleFullInstaller &installer) {
        preflight.fetchAppleInstaller(installer);
    };
    actions.stopAppleDownload = [&preflight] { preflight.cancelAppleInstallerFetch(); };
    actions.revealInstaller = [&preflight](const QString &path) { preflight.showInFolder(path); };
    actions.startDownload = [&preflight](const PatcherDownloadOffer &offer) { preflight.startDownload(offer); };
    actions.cancelDownload = [&preflight] { preflight.cancelDownload(); };
    actions.revealPackage = [&preflight](const PatcherDownloadRecord &record) { preflight.reveal(record); };
    actions.checkOfficialReleases = [&preflight] { preflight.checkOfficialReleases(); };
    actions.openLink = [](const QString &address) { ExternalLink::open(address); };
    auto *view = new DownloadsView(
        preflight, [&model, &preflight, now = std::move(now)] { return stateOf(model, preflight, now); },
        std::move(actions), parent);
    // Every family stateOf reads, and only here.
    view->binding()
        .follow(model, &AppModel::macChanged)
        .follow(model, &AppModel::assessmentStateChanged)
        .follow(preflight, &PreflightModel::readingsChanged)
        .follow(preflight, &PreflightModel::patcherDownloadChanged)
        .follow(preflight, &PreflightModel::appleInstallerStateChanged)
        .follow(preflight, &PreflightModel::resourceCheckStateChanged);
    return view;
}

void DownloadsView::showEvent(QShowEvent *event)
{
    PaneScrollArea::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Skipping them limits the loading below to the times the application itself shows
    // the page.
    if (event->spontaneous())
        return;
    // Read once before either action runs, so the decision about refreshPreparation does not
    // depend on what ensureAppleInstallers may already have changed.
    const State state = m_source();
    if (m_actions.ensureAppleInstallers)
        m_actions.ensureAppleInstallers();
    // Readings are requested when the page is not in manual mode and has no patcher value yet.
    // Once a value is there, showing the page again does not ask for another refresh.
    if (!state.manual && !state.patcher && m_actions.refreshPreparation)
        m_actions.refreshPreparation();
}

void DownloadsView::refresh()
{
    m_binding->redraw();
}

void DownloadsView::draw(const State &state)
{
    // The new page is built between beginRedraw and endRedraw because appleList fetches its
    // progress view from m_kept on the way. Moving page() out of this bracket would break that
    // pairing.
    m_kept.beginRedraw();
    replaceContent(page(state), m_drawn);
    m_kept.endRedraw();
    // Set after the swap, so that replaceContent is told on the first draw that no page came
    // before.
    m_drawn = true;
}

QWidget *DownloadsView::page(const State &state)
{
    // Widgets made without a parent here and in the section builders get one when a layout or
    // container takes them in. One that is created but never added would leak.
    auto *stack = new QWidget;
    QVBoxLayout *layout = stacked(stack, Theme::Space::xl);
    layout->addWidget(new PaneHeader(QStringLiteral("Downloads"), std::nullopt, nullptr, stack));
    layout->addWidget(patcherSection(state));
    layout->addWidget(installersSection(state));
    // Takes up the spare height, so the two sections stay together at the top of a tall pane.
    layout->addStretch(1);
    return new PaneColumn(stack, PaneColumn::Top::Standard);
}

// --- OpenCore Legacy Patcher ----------------------------------------------------------------

QWidget *DownloadsView::patcherSection(const State &state)
{
    auto *section = new QWidget;
    QVBoxLayout *layout = stacked(section, Theme::Space::s);
    layout->addWidget(new SectionHeading(QStringLiteral("OpenCore Legacy Patcher"), std::nullopt, section));

    auto *card = new QWidget;
    QVBoxLayout *rows = stacked(card, 0);
    // Puts dividers between rows and none above the first: three offers give two dividers, and a
    // single offer gives none.
    bool first = true;
    for (const PatcherDownloadOffer &offer : state.offers) {
        if (!first)
            rows->addWidget(indentedDivider(kPadding, card));
        first = false;
        rows->addWidget(releaseRow(state, offer, card));
    }
    // An empty offer list leaves the card without rows, so a note with a link to the releases
    // takes their place.
    if (state.offers.isEmpty()) {
        QWidget *note = nullptr;
        QVBoxLayout *noteLayout = paddedColumn(note, Theme::Space::s, card);
        noteLayout->addWidget(patcherReleaseNote(Fact(QString::fromUtf8(OfficialLinks::noReviewedPatcherPackage), true,
                                                      QStringLiteral("downloads-no-reviewed-package")),
                                                 QStringLiteral("downloads-oclp-releases"), m_actions.openLink, note));
        rows->addWidget(note);
    }
    layout->addWidget(groupedSurface(card, section));
    layout->addWidget(releaseCheck(state, section));
    // An empty result means there is nothing to say about an installed patcher, and the section
    // then ends with the release check.
    if (const auto installed = installedPatcherLine(state.manual, state.patcher))
        layout->addWidget(makeFactLabel(Fact(*installed, true, QStringLiteral("downloads-oclp-installed")), section));
    return section;
}

QWidget *DownloadsView::releaseRow(const State &state, const PatcherDownloadOffer &offer, QWidget *parent)
{
    const QString &version = offer.version;
    // One flag chooses the badge's word, its tone and the warning line further down, so the three
    // cannot disagree.
    const bool prerelease = isPrerelease(offer);
    QWidget *row = nullptr;
    // The version goes into the object names of this row and its parts, which keeps them distinct
    // as long as no two offers share a version.
    QVBoxLayout *layout = paddedColumn(row, Theme::Space::xs, parent, QStringLiteral("downloads-release-") + version);

    QWidget *title = nullptr;
    QHBoxLayout *titleRow = rowIn(title, Theme::Space::s, row);
    titleRow->addWidget(new ThemedLabel(QStringLiteral("OCLP ") + version, Theme::Font::rowTitle(), Theme::Color::text,
                                        ThemedLabel::Wrap::Off, title),
                        0, Qt::AlignVCenter);
    auto *badge = new ChannelBadge(prerelease ? QStringLiteral("PRERELEASE") : QStringLiteral("STABLE"),
                                   prerelease ? Tone::Caution : Tone::Positive, m_style, title);
    badge->setObjectName(QStringLiteral("downloads-channel-") + version);
    titleRow->addWidget(badge, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    // Does by hand what bound() does elsewhere: a missing openLink becomes an empty function,
    // which link() shows as disabled. The page address is copied, so the click does not reach back
    // into the offer.
    titleRow->addWidget(link(QStringLiteral("Release Page"), LinkButton::Kind::External,
                             QStringLiteral("downloads-release-page-") + version,
                             m_actions.openLink ? std::function<void()>(
                                 [open = m_actions.openLink, page = offer.releasePage] { open(page); })
                                                : std::function<void()>(),
                             true, title),
                        0, Qt::AlignVCenter);
    layout->addWidget(title);

    layout->addWidget(supportingLabel(releaseFacts(offer, reviewedRelease(version, state.reviewed), state.releases),
                                      row, QStringLiteral("downloads-release-facts-") + version));
    if (prerelease)
        layout->addWidget(textLabel(QString::fromUtf8(kPrereleaseWarning), Theme::Font::supporting(),
                                    Theme::Color::tone(Tone::Caution), row));
    layout->addWidget(actionRow(state, offer, row));
    // The State carries one download for the whole page, so the phase alone does not say which row
    // failed. Comparing versions puts the message under the release it belongs to.
    if (state.download.phase == PatcherDownloader::State::Phase::Failed && state.downloadVersion == version)
        layout->addWidget(
            makeFactLabel(Fact(state.download.message, false, QStringLiteral("downloads-failed-") + version), row));
    return row;
}

// Takes one of three forms, tested in this order: a saved package with its reveal link, this
// version's running download, or the download button. Being saved wins over any download state for
// the same version.
QWidget *DownloadsView::actionRow(const State &state, const PatcherDownloadOffer &offer, QWidget *parent)
{
    const QString &version = offer.version;
    QWidget *row = nullptr;
    QHBoxLayout *layout = rowIn(row, Theme::Space::l, parent);
    const bool downloading = isDownloading(state.download);
    if (const auto saved = state.saved.constFind(version); saved != state.saved.cend()) {
        layout->addWidget(
            makeFactLabel(
                Fact(savedLine(saved->verifiedAt, state.now), true, QStringLiteral("downloads-saved-") + version), row),
            1, Qt::AlignVCenter);
        layout->addWidget(link(QStringLiteral("Show in ") + SystemNames::current().fileManagerTitle,
                               LinkButton::Kind::Command, QStringLiteral("downloads-reveal-") + version,
                               bound(m_actions.revealPackage, *saved), true, row),
                          0, Qt::AlignVCenter);
        return row;
    }
    // A download of another version does not match here. While 2.0 is downloading, the row for 1.0
    // falls through to its button, which is then disabled because downloading is true.
    if (downloading && state.downloadVersion == version) {
        // The bar and byte count make sense while bytes arrive. The other phases that count as
        // downloading get a spinner instead, and Cancel is offered in both cases.
        if (state.download.phase == PatcherDownloader::State::Phase::Downloading) {
            auto *bar = new DeterminateProgress(double(state.download.received), downloadBarTotal(state.download), row);
            bar->setObjectName(QStringLiteral("downloads-progress-") + version);
            bar->setFixedWidth(m_style.downloadBarWidth);
            layout->addWidget(bar, 0, Qt::AlignVCenter);
            QLabel *bytes =
                supportingLabel(downloadBytesLine(state.download), row, QStringLiteral("downloads-bytes-") + version);
            layout->addWidget(bytes, 0, Qt::AlignVCenter);
            // Byte counts change far more often than the page needs rebuilding, so the bar and
            // label are updated in place. The lambda holds bare pointers to children of row, which
            // are valid just as long as row is; that is why row is passed along as the owner.
            followTransfer(*row, m_live, version, [bar, bytes](const PatcherDownloader::State &download) {
                bar->setProgress(double(download.received), downloadBarTotal(download));
                bytes->setText(downloadBytesLine(download));
            });
        } else {
            layout->addWidget(spinnerLine(m_style.smallSpinner, QString::fromUtf8(kPackageChecking),
                                          Theme::Font::supporting(), QStringLiteral("downloads-verifying-") + version,
                                          row),
                              0, Qt::AlignVCenter);
        }
        layout->addWidget(button(QStringLiteral("Cancel"), QStringLiteral("downloads-cancel-") + version,
                                 m_actions.cancelDownload, true, row),
                          0, Qt::AlignVCenter);
        layout->addStretch(1);
        return row;
    }
    // One download runs at a time, so the button is disabled in the other rows until it ends. The
    // offer is copied into the callback.
    layout->addWidget(button(QStringLiteral("Download and Verify…"), QStringLiteral("downloads-get-") + version,
                             bound(m_actions.startDownload, offer), !downloading, row),
                      0, Qt::AlignVCenter);
    layout->addWidget(supportingLabel(Formats::bytes(offer.size), row), 1, Qt::AlignVCenter);
    return row;
}

QWidget *DownloadsView::releaseCheck(const State &state, QWidget *parent)
{
    auto *block = new QWidget(parent);
    QVBoxLayout *layout = stacked(block, Theme::Space::xs);
    QWidget *header = nullptr;
    QHBoxLayout *headerRow = rowIn(header, Theme::Space::m, block);
    headerRow->addWidget(
        textLabel(QStringLiteral("On Dortania’s GitHub"), Theme::Font::rowTitle(), Theme::Color::text, header), 1,
        Qt::AlignVCenter);
    // The title depends on whether a check is running and whether an earlier one left a snapshot.
    // Disabling the button during a check prevents a second one from being started here.
    headerRow->addWidget(button(releaseCheckTitle(state.checkingReleases, state.snapshot.has_value()),
                                QStringLiteral("downloads-check-releases"), m_actions.checkOfficialReleases,
                                !state.checkingReleases, header),
                         0, Qt::AlignVCenter);
    layout->addWidget(header);
    // An error does not end the block: if a snapshot is also present, its lines are still drawn
    // below the message.
    if (state.releaseError)
        layout->addWidget(
            makeFactLabel(Fact(*state.releaseError, true, QStringLiteral("downloads-release-error")), block));
    if (const auto status =
            releaseStatus(state.snapshot, state.releaseError.has_value(), state.now, !state.offers.isEmpty()))
        layout->addWidget(supportingLabel(*status, block, QStringLiteral("downloads-release-checked")));
    // Has to stay ahead of the loop, which dereferences the snapshot. Before a first result the
    // block consists of the header and whichever messages apply.
    if (!state.snapshot)
        return block;
    for (const UpstreamLine &line : upstreamLines(*state.snapshot, state.reviewed, DownloadPolicy::official())) {
        QWidget *row = nullptr;
        QHBoxLayout *rowLayout =
            rowIn(row, Theme::Space::s, block, QStringLiteral("downloads-upstream-line-") + line.version);
        rowLayout->addWidget(glyphLine(line.mark, line.tone, m_style.upstreamGlyph, line.text,
                                       Theme::Font::supporting(), Theme::Color::text, {}, row),
                             1);
        // Lines without release notes simply have no link. Top alignment keeps the link level with
        // the first line if the text beside it wraps.
        if (line.releaseNotes)
            rowLayout->addWidget(link(QStringLiteral("Release Notes"), LinkButton::Kind::External,
                                      QStringLiteral("downloads-upstream-") + line.version,
                                      bound(m_actions.openLink, *line.releaseNotes), true, row),
                                 0, Qt::AlignTop);
        layout->addWidget(row);
    }
    return block;
}

// --- macOS from Apple -----------------------------------------------------------------------

QWidget *DownloadsView::installersSection(const State &state)
{
    auto *section = new QWidget;
    QVBoxLayout *layout = stacked(section, Theme::Space::s);
    layout->addWidget(new SectionHeading(QStringLiteral("macOS from Apple"), std::nullopt, section));

    auto *card = new QWidget;
    QVBoxLayout *rows = stacked(card, 0);
    QWidget *guide = nullptr;
    QHBoxLayout *guideRow = rowIn(guide, Theme::Space::m, card);
    // paddedColumn builds columns only, so this row sets the same padding itself to line up with
    // the list below.
    guideRow->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    guideRow->addWidget(
        textLabel(QStringLiteral("How to download macOS"), Theme::Font::rowTitle(), Theme::Color::text, guide), 1,
        Qt::AlignVCenter);
    guideRow->addWidget(link(QStringLiteral("Apple Support"), LinkButton::Kind::External,
                             QStringLiteral("downloads-apple-guide"),
                             bound(m_actions.openLink, QString::fromLatin1(OfficialLinks::appleDownload)), true, guide),
                        0, Qt::AlignVCenter);
    rows->addWidget(guide);
    rows->addWidget(indentedDivider(kPadding, card));
    rows->addWidget(appleList(state, card));
    // The divider belongs to the local list and is added with it, so a Mac with no installers does
    // not end the card on a stray line.
    if (!state.installers.isEmpty()) {
        rows->addWidget(indentedDivider(kPadding, card));
        rows->addWidget(localInstallers(state, card));
    }
    layout->addWidget(groupedSurface(card, section));
    // hasAssessment is passed along with modelId and requiresOpenCore because those two hold mere
    // defaults when there is no assessment.
    layout->addWidget(
        makeFactLabel(Fact(hostNote(state.manual, state.hasAssessment, state.modelId, state.requiresOpenCore), true,
                           QStringLiteral("downloads-host-note")),
                      section));
    return section;
}

QWidget *DownloadsView::appleList(const State &state, QWidget *parent)
{
    QWidget *list = nullptr;
    QVBoxLayout *layout = paddedColumn(list, Theme::Space::xs, parent);

    QWidget *header = nullptr;
    QHBoxLayout *headerRow = rowIn(header, Theme::Space::m, list);
    auto *titles = new QWidget(header);
    QVBoxLayout *titleLayout = stacked(titles, m_style.titleSpacing);
    titleLayout->addWidget(textLabel(QStringLiteral("Full installers Apple offers this Mac"), Theme::Font::rowTitle(),
                                     Theme::Color::text, titles));
    // Takes the time of the last try as well as that of the last check, since the two can differ.
    titleLayout->addWidget(supportingLabel(appleCheckedLine(state.appleCheckedAt, state.now, state.appleTriedAt),
                                           titles, QStringLiteral("downloads-apple-checked")));
    headerRow->addWidget(titles, 1, Qt::AlignTop);
    headerRow->addWidget(button(appleCheckTitle(state.checkingApple, state.appleInstallers.has_value()),
                                QStringLiteral("downloads-check-apple"), m_actions.checkAppleInstallers,
                                // The controller loads no list while it fetches an installer.
                                !state.checkingApple && !state.fetchingApple, header),
                         0, Qt::AlignTop);
    layout->addWidget(header);

    if (state.appleError)
        layout->addWidget(makeFactLabel(Fact(*state.appleError, true, QStringLiteral("downloads-apple-error")), list));

    // A list that was never loaded and one that came back empty both give zero rows here. The
    // button title above still tells them apart, as it is given has_value().
    const QList<AppleFullInstaller> offered = state.appleInstallers.value_or(QList<AppleFullInstaller>{});
    // Runs parallel to offered and is read by the same index, so it must be computed from this
    // very list. Filtering or sorting one without the other would attach names to the wrong
    // installers.
    const QStringList suffixes = appleIdentifierSuffixes(offered);
    for (qsizetype index = 0; index < offered.size(); ++index) {
        const AppleFullInstaller &installer = offered.at(index);
        QWidget *row = nullptr;
        QHBoxLayout *rowLayout = rowIn(row, Theme::Space::m, list);
        rowLayout->addWidget(makeFactLabel(Fact(appleInstallerLine(installer), false,
                                                QStringLiteral("downloads-apple-") + suffixes.at(index)),
                                           row),
                             1, Qt::AlignVCenter);
        // An installer already on disk gets a plain note where the link would be, so it cannot be
        // downloaded again from this row.
        if (inApplications(installer, state.installers)) {
            rowLayout->addWidget(supportingLabel(QStringLiteral("In Applications"), row), 0, Qt::AlignVCenter);
        } else {
            // Apple's tool fetches one installer at a time: while one downloads the others wait,
            // and their links say so by being disabled.
            rowLayout->addWidget(link(QStringLiteral("Download…"), LinkButton::Kind::Command,
                                      QStringLiteral("downloads-apple-get-") + suffixes.at(index),
                                      bound(m_actions.fetchAppleInstaller, installer), !state.fetchingApple, row),
                                 0, Qt::AlignVCenter);
        }
        layout->addWidget(row);
    }

    // Requested by key from m_kept, where the other widgets of the page are created anew on each
    // draw. The factory is given the live model besides the callbacks, so the view has a source of
    // its own between redraws.
    m_progress = m_kept.get<AppleInstallerProgressView>(QStringLiteral("apple-progress"), list, [this](QWidget *owner) {
        return new AppleInstallerProgressView(
            m_live, {m_actions.stopAppleDownload, m_actions.checkAppleInstallers, m_actions.openLink}, false, owner);
    });
    // Set on each draw and not inside the factory, so the view shows the current state whether or
    // not the factory ran this time.
    m_progress->setState(state.fetch);
    layout->addWidget(m_progress);
    return list;
}

QWidget *DownloadsView::localInstallers(const State &state, QWidget *parent)
{
    QWidget *block = nullptr;
    QVBoxLayout *layout = paddedColumn(block, Theme::Space::xs, parent);
    layout->addWidget(
        textLabel(QStringLiteral("Already in Applications"), Theme::Font::rowTitle(), Theme::Color::text, block));
    // Indexed in step with state.installers, like the suffixes of the Apple list. They go into the
    // names of the icon and the reveal link.
    const QStringList suffixes = localIdentifierSuffixes(state.installers);
    const QFileIconProvider icons;
    for (qsizetype index = 0; index < state.installers.size(); ++index) {
        const LocalInstaller &installer = state.installers.at(index);
        QWidget *row = nullptr;
        QHBoxLayout *rowLayout = rowIn(row, Theme::Space::m, block);
        const QFileInfo file(installer.path);
        // The disk is checked at drawing time, as the app may have been moved or deleted since the
        // list was read. The row then keeps its text and link and just loses the icon.
        if (file.exists()) {
            auto *icon = new QLabel(row);
            icon->setPixmap(icons.icon(file).pixmap(m_style.installerIconSize, m_style.installerIconSize));
            // QIcon may return a pixmap smaller than requested. The fixed size keeps the text of
            // rows that have an icon starting at the same place.
            icon->setFixedSize(m_style.installerIconSize, m_style.installerIconSize);
            icon->setObjectName(QStringLiteral("downloads-installer-icon-") + suffixes.at(index));
            markDecorative(icon);
            rowLayout->addWidget(icon, 0, Qt::AlignVCenter);
        }
        rowLayout->addWidget(makeFactLabel(Fact(localInstallerLine(installer), true), row), 1, Qt::AlignVCenter);
        rowLayout->addWidget(link(QStringLiteral("Show in ") + SystemNames::current().fileManagerTitle,
                                  LinkButton::Kind::Command,
                                  QStringLiteral("downloads-installer-reveal-") + suffixes.at(index),
                                  bound(m_actions.revealInstaller, installer.path), true, row),
                             0, Qt::AlignVCenter);
        layout->addWidget(row);
    }
    return block;
}

} // namespace corbelan

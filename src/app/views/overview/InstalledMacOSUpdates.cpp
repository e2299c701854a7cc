#include "views/overview/InstalledMacOSUpdates.h"

#include "compat/advice/HardwareFormatting.h"
#include "design/DesignAccessibility.h"
#include "design/Divider.h"
#include "design/ExternalLink.h"
#include "design/LinkButton.h"
#include "design/NativeButton.h"
#include "design/Spinner.h"
#include "design/StatusGlyph.h"
#include "design/ThemedLabel.h"
#include "views/common/ClearLayout.h"
#include "views/common/Formats.h"
#include "views/common/OfficialLinks.h"
#include "views/overview/OverviewStyles.h"
#include "views/overview/TwoToneLabel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corbelan {

namespace {

const QString kStatusIdentifier = QStringLiteral("overview-update-status");
const QString kUnsupportedCaveat = QStringLiteral(
    "This Mac runs macOS with OpenCore Legacy Patcher. An update can remove the patcher’s root patches until "
    "you reapply them, and may need a newer patcher first. Apple offering it doesn’t mean it installs or works on this "
    "Mac, and Tessary hasn’t tested it. Read Dortania’s notes before updating.");

QString installedText(const HardwareProfile &profile, const QList<Release> &releases)
{
    QString text = HardwareFormatting::macOS(profile.osVersion, releases).value_or(QStringLiteral("macOS"));
    if (profile.osBuild)
        text += QStringLiteral(" (") + *profile.osBuild + QStringLiteral(")");
    return text;
}

// A check of Software Update counts only for the system it was taken on.
std::optional<MacOSUpdateStatus> forProfile(const std::optional<MacOSUpdateStatus> &status,
                                            const HardwareProfile &profile)
{
    if (status && status->applies(profile.osVersion, profile.osBuild))
        return status;
    return std::nullopt;
}

} // namespace

InstalledMacOSUpdates::InstalledMacOSUpdates(const HardwareProfile &profile, const QList<Release> &releases,
                                             const std::optional<Release> &installedRelease, bool unsupported,
                                             Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_profile(profile)
    , m_installedRelease(installedRelease)
    , m_unsupported(unsupported)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("overview-installed"));
    if (!m_actions.openLink)
        m_actions.openLink = [](const QString &address) { ExternalLink::open(address); };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::Space::xs);
    layout->addWidget(new Divider(Qt::Horizontal, this));
    layout->addSpacing(Theme::Space::xxs);

    auto *row = new QHBoxLayout;
    row->setSpacing(Theme::Space::m);
    auto *installed =
        new TwoToneLabel({QStringLiteral("Installed: "), Theme::Color::secondaryText, false},
                         {installedText(profile, releases), Theme::Color::text, true}, Theme::Font::body(), this);
    installed->setObjectName(QStringLiteral("overview-installed-version"));
    row->addWidget(installed, 1);
    row->addSpacing(OverviewStyle::standard().minimumGap);
    m_spinner = new Spinner(this);
    m_spinner->setFixedSize(OverviewStyle::standard().spinnerSize, OverviewStyle::standard().spinnerSize);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    m_check = new NativeButton(
        checkTitle(false, installedRelease), NativeButton::Role::Secondary, QStringLiteral("overview-check-updates"),
        [this] {
            if (m_actions.check && !m_state.checking)
                m_actions.check(m_profile.osVersion, m_profile.osBuild);
        },
        this);
    row->addWidget(m_check, 0, Qt::AlignVCenter);
    layout->addLayout(row);

    m_result = new QVBoxLayout;
    m_result->setContentsMargins(0, 0, 0, 0);
    m_result->setSpacing(Theme::Space::xs);
    layout->addLayout(m_result);
    setCheckState({});
}

QString InstalledMacOSUpdates::checkTitle(bool checking, const std::optional<Release> &installedRelease)
{
    if (checking)
        return QStringLiteral("Checking…");
    return QStringLiteral("Check for %1 Updates")
        .arg(installedRelease ? installedRelease->name : QStringLiteral("macOS"));
}

void InstalledMacOSUpdates::setCheckState(const MacOSUpdateCheckState &state)
{
    m_state = state;
    m_spinner->setVisible(state.checking);
    m_check->setTitle(checkTitle(state.checking, m_installedRelease));
    m_check->setEnabled(!state.checking && bool(m_actions.check));
    rebuildResult();
}

void InstalledMacOSUpdates::rebuildResult()
{
    clearLayout(m_result);
    const std::optional<MacOSUpdateStatus> status = forProfile(m_state.lastResult, m_profile);
    const std::optional<MacOSUpdateStatus> failure = forProfile(m_state.failure, m_profile);
    if (m_state.checking) {
        addNote(QStringLiteral("Asking Software Update. This can take a minute and changes nothing."),
                kStatusIdentifier);
    } else if (failure) {
        addLine(Tone::Caution, GlyphMark::Exclamation,
                failure->message.value_or(QStringLiteral("Software Update couldn’t check right now."))
                    + QStringLiteral(" Tried ") + Formats::dateTime(failure->checkedAt) + QStringLiteral("."));
        if (status)
            addLastResult(*status, QStringLiteral("Last successful check"));
    } else if (status) {
        addLastResult(*status, std::nullopt);
    } else {
        addNote(QStringLiteral("Not checked yet. Tessary asks Software Update only when you click."),
                kStatusIdentifier);
    }
}

void InstalledMacOSUpdates::addLastResult(const MacOSUpdateStatus &result, const std::optional<QString> &prefix)
{
    const QString checked = Formats::dateTime(result.checkedAt);
    const QString lead = prefix ? *prefix + QStringLiteral(": ") : QString();
    switch (result.state) {
    case MacOSUpdateStatus::State::UpToDate:
        addLine(Tone::Positive, GlyphMark::Check,
                lead + QStringLiteral("Software Update has no macOS update for this Mac. Checked ") + checked
                    + QStringLiteral("."));
        return;
    case MacOSUpdateStatus::State::UpdateAvailable: {
        const QList<AvailableMacOSUpdate> sameMajor = result.sameMajorUpdates();
        const std::optional<AvailableMacOSUpdate> update = !sameMajor.isEmpty() ? std::optional(sameMajor.first())
                                                           : !result.updates.isEmpty()
                                                               ? std::optional(result.updates.first())
                                                               : std::nullopt;
        QString offered = update ? update->title : QStringLiteral("a macOS update");
        if (update && update->build)
            offered += QStringLiteral(" (") + *update->build + QStringLiteral(")");
        addLine(Tone::Info, GlyphMark::Info,
                lead + QStringLiteral("Software Update offers ") + offered + QStringLiteral(" to this Mac. Checked ")
                    + checked + QStringLiteral("."));
        if (m_unsupported) {
            addNote(kUnsupportedCaveat, QStringLiteral("overview-update-caveat"));
            auto *guide = new LinkButton(QStringLiteral("Dortania: After Updating macOS"), LinkButton::Kind::External,
                                         QStringLiteral("overview-update-guide"), [open = m_actions.openLink] {
                                             open(QString::fromLatin1(OfficialLinks::oclpPostInstall));
                                         });
            addLinks(guide, nullptr);
            return;
        }
        auto *softwareUpdate =
            new LinkButton(QStringLiteral("Open Software Update"), LinkButton::Kind::Command,
                           QStringLiteral("overview-open-software-update"), m_actions.openSoftwareUpdate);
        softwareUpdate->setEnabled(bool(m_actions.openSoftwareUpdate));
        auto *apple = new LinkButton(
            QStringLiteral("Apple: Update macOS"), LinkButton::Kind::External, QStringLiteral("overview-update-guide"),
            [open = m_actions.openLink] { open(QString::fromLatin1(OfficialLinks::appleUpdate)); });
        addLinks(softwareUpdate, apple);
        return;
    }
    case MacOSUpdateStatus::State::Unavailable:
        addLine(Tone::Caution, GlyphMark::Exclamation,
                result.message.value_or(QStringLiteral("Software Update couldn’t check.")) + QStringLiteral(" Tried ")
                    + checked + QStringLiteral("."));
        return;
    }
}

void InstalledMacOSUpdates::addNote(const QString &text, const QString &identifier)
{
    auto *note =
        new ThemedLabel(text, Theme::Font::supporting(), Theme::Color::secondaryText, ThemedLabel::Wrap::On, this);
    note->setObjectName(identifier);
    m_result->addWidget(note);
}

void InstalledMacOSUpdates::addLine(Tone tone, GlyphMark mark, const QString &text)
{
    const OverviewStyle &style = OverviewStyle::standard();
    auto *line = new QWidget(this);
    line->setObjectName(kStatusIdentifier);
    line->setAccessibleName(text);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Theme::Space::s);
    auto *glyph = new StatusGlyph(mark, tone, style.updateGlyphSize, line);
    auto *label = new ThemedLabel(text, Theme::Font::supporting(), Theme::Color::text, ThemedLabel::Wrap::On, line);
    // The glyph sits on the first line of the text, however many lines it wraps to.
    const int firstLine = QFontMetrics(label->font()).height();
    auto *glyphColumn = new QVBoxLayout;
    glyphColumn->setContentsMargins(0, std::max(0, (firstLine - style.updateGlyphSize) / 2), 0, 0);
    glyphColumn->addWidget(glyph);
    glyphColumn->addStretch(1);
    row->addLayout(glyphColumn);
    row->addWidget(label, 1);
    markSummarised(line, QAccessible::StaticText);
    m_result->addWidget(line);
}

void InstalledMacOSUpdates::addLinks(QWidget *first, QWidget *second)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(Theme::Space::l);
    for (QWidget *link : {first, second}) {
        if (!link)
            continue;
        link->setParent(this);
        link->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row->addWidget(link, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    m_result->addLayout(row);
}

} // namespace corbelan

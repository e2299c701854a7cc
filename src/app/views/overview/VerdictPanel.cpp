#include "views/overview/VerdictPanel.h"

#include "design/DesignAccessibility.h"
#include "design/Divider.h"
#include "design/GlyphMark.h"
#include "design/LinkButton.h"
#include "design/StatusGlyph.h"
#include "design/SurfacePanel.h"
#include "design/ThemedLabel.h"
#include "views/common/DateText.h"
#include "views/common/PaneLayout.h"
#include "views/common/TargetTitle.h"
#include "views/common/VerdictGlyphs.h"
#include "views/overview/OverviewStyles.h"
#include "views/overview/TwoToneLabel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corbelan {

namespace {

constexpr qsizetype kShownFindings = 3;

bool onTarget(const CompatibilityAssessment &assessment)
{
    return assessment.currentOs && assessment.targetMajor && *assessment.currentOs == *assessment.targetMajor;
}

bool runsExperimentalTarget(const CompatibilityAssessment &assessment)
{
    return assessment.status == QLatin1String("experimental") && onTarget(assessment);
}

bool runsTarget(const CompatibilityAssessment &assessment)
{
    return onTarget(assessment)
           && (assessment.status == QLatin1String("official") || assessment.status == QLatin1String("experimental"));
}

QString findingMarker(const QString &severity)
{
    if (severity == QLatin1String("blocker"))
        return QStringLiteral("✕");
    if (severity == QLatin1String("requirement"))
        return QStringLiteral("!");
    return QStringLiteral("•");
}

} // namespace

VerdictPanel::VerdictPanel(const CompatibilityAssessment &assessment, const Context &context, Actions actions,
                           QWidget *parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
{
    const VerdictPresentation shown = presentation(assessment);
    const bool runningExperimental = runsExperimentalTarget(assessment);

    auto *content = new QWidget;
    m_content = new QVBoxLayout(content);
    m_content->setContentsMargins(Theme::Space::xl, Theme::Space::xl, Theme::Space::xl, Theme::Space::xl);
    m_content->setSpacing(Theme::Space::m);

    addLabelRow(shown);

    // Without a model identifier the engine's heading would place the Mac outside its catalog;
    // its own words for that case say the model is unknown.
    const QString heading = runningExperimental ? targetTitle(assessment) + QStringLiteral(" is already running")
                            : assessment.identityStatus == QLatin1String("unavailable")
                                ? QStringLiteral("The Mac model is unknown")
                                : assessment.heading;
    m_content->addWidget(headingLabel(heading, Theme::Font::verdict(), content, QStringLiteral("verdict-heading")));

    auto *summary =
        textLabel(runningExperimental ? QStringLiteral(
                      "Check whether Wi-Fi, graphics and other features work, keep a recovery "
                      "path, and prepare a recovery kit. OpenCore Legacy Patcher’s prerelease caveats still apply.")
                                      : assessment.summary,
                  Theme::Font::body(), Theme::Color::text, content, QStringLiteral("compatibility-summary"));
    summary->setMaximumWidth(OverviewStyle::standard().summaryMaximumWidth);
    m_content->addWidget(summary);

    addSecurityLine(assessment);

    if (runsTarget(assessment) && !context.manual && context.profile) {
        auto *installed =
            new InstalledMacOSUpdates(*context.profile, context.releases, context.installedRelease,
                                      assessment.status == QLatin1String("experimental"), m_actions.updates, content);
        installed->setCheckState(context.updates);
        m_content->addWidget(installed);
    }

    addLinksRow(assessment, shown, context);
    addFindings(assessment, shown);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tonePanel(content, panelTone(assessment), this));
    setObjectName(QStringLiteral("verdict"));
}

Tone VerdictPanel::panelTone(const CompatibilityAssessment &assessment)
{
    return runsExperimentalTarget(assessment) ? Tone::Info : presentation(assessment).tone;
}

std::optional<QString> VerdictPanel::securityMessage(const CompatibilityAssessment &assessment)
{
    if (!assessment.route || *assessment.route != QLatin1String("apple") || !assessment.compatibility)
        return std::nullopt;
    const SecurityUpdateStatus &security = assessment.compatibility->apple.security;
    const QString batch = security.batch.value_or(QStringLiteral("latest"));
    if (security.status == QLatin1String("in-latest-batch"))
        return QStringLiteral("Included in Apple’s ") + batch + QStringLiteral(" releases");
    if (security.status != QLatin1String("not-in-latest-batch"))
        return std::nullopt;
    QString message = QStringLiteral("Not in Apple’s ") + batch + QStringLiteral(" releases. Last listed for ")
                      + assessment.targetName + QStringLiteral(": ")
                      + security.lastListed.value_or(QStringLiteral("unknown"));
    if (security.date)
        message += QStringLiteral(", ") + DateText::medium(*security.date);
    return message;
}

QString VerdictPanel::remainingFindingsText(qsizetype remaining)
{
    if (remaining == 1)
        return QStringLiteral("1 more limitation in Details and sources.");
    return QStringLiteral("%1 more limitations in Details and sources.").arg(remaining);
}

void VerdictPanel::addLabelRow(const VerdictPresentation &presentation)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(Theme::Space::s);
    row->addWidget(
        new StatusGlyph(glyphMark(presentation.kind), presentation.tone, OverviewStyle::standard().verdictGlyphSize), 0,
        Qt::AlignVCenter);
    // The label keeps the verdict's own tone, also inside an info-toned panel.
    row->addWidget(textLabel(presentation.label, Theme::Font::label(), Theme::Color::tone(presentation.tone), nullptr,
                             QStringLiteral("verdict-label")),
                   1, Qt::AlignVCenter);
    m_content->addLayout(row);
}

void VerdictPanel::addSecurityLine(const CompatibilityAssessment &assessment)
{
    const std::optional<QString> message = securityMessage(assessment);
    if (!message)
        return;
    auto *line = new TwoToneLabel({QStringLiteral("Security updates: "), Theme::Color::secondaryText, false},
                                  {*message, Theme::Color::text, false}, Theme::Font::supporting());
    line->setObjectName(QStringLiteral("security-status"));
    m_content->addWidget(line);
}

void VerdictPanel::addLinksRow(const CompatibilityAssessment &assessment, const VerdictPresentation &presentation,
                               const Context &context)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(Theme::Space::l);
    const bool considered = assessment.assessmentScope == QLatin1String("reported-hardware") && assessment.compatibility
                            && assessment.compatibility->oclp.download;
    if (considered) {
        const QString version = assessment.compatibility->oclp.download->version;
        const PatcherPackageState &state = context.patcher;
        if (!context.manual && state.patcher && state.patcher->isInstalled()) {
            row->addWidget(textLabel(QStringLiteral("OpenCore Legacy Patcher is installed on this Mac"),
                                     Theme::Font::supporting(), Theme::Color::secondaryText, nullptr,
                                     QStringLiteral("overview-patcher-installed")));
        } else if (state.savedDownload) {
            row->addWidget(textLabel(QStringLiteral("OpenCore Legacy Patcher ") + version
                                         + QStringLiteral(" downloaded and verified"),
                                     Theme::Font::supporting(), Theme::Color::secondaryText, nullptr,
                                     QStringLiteral("overview-patcher-saved")));
        } else if (state.downloading) {
            row->addWidget(new LinkButton(
                QStringLiteral("Downloading OpenCore Legacy Patcher ") + version + QStringLiteral("… (Preparation)"),
                LinkButton::Kind::Command, QStringLiteral("overview-patcher-progress"), [this] {
                    if (m_actions.showPreparation)
                        m_actions.showPreparation();
                }));
        }
    }
    const bool why = presentation.kind == VerdictKind::Blocked || presentation.kind == VerdictKind::Insufficient;
    row->addWidget(new LinkButton(why ? QStringLiteral("Why?") : QStringLiteral("Details and sources"),
                                  LinkButton::Kind::Command, QStringLiteral("secondary-evidence"),
                                  [this] {
                                      if (m_actions.showEvidence)
                                          m_actions.showEvidence();
                                  }),
                   0, Qt::AlignVCenter);
    row->addStretch(1);
    m_content->addLayout(row);
}

void VerdictPanel::addFindings(const CompatibilityAssessment &assessment, const VerdictPresentation &presentation)
{
    const QList<CompatibilityFinding> key = keyFindings(assessment);
    const qsizetype shown = key.size() > kShownFindings ? kShownFindings : key.size();
    if (shown == 0)
        return;

    auto *group = new QVBoxLayout;
    group->setSpacing(Theme::Space::xs);
    group->addWidget(new Divider);
    group->addSpacing(Theme::Space::xxs);
    auto *caption = new ThemedLabel(QStringLiteral("WHAT TO KNOW"), Theme::Font::eyebrow(), Theme::Color::secondaryText,
                                    ThemedLabel::Wrap::Off);
    markSummarised(caption, QAccessible::Heading);
    group->addWidget(caption);

    const OverviewStyle &style = OverviewStyle::standard();
    for (qsizetype index = 0; index < shown; ++index) {
        const CompatibilityFinding &finding = key.at(index);
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("finding-") + finding.id);
        row->setAccessibleName(finding.title + QStringLiteral(". ") + finding.detail);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(Theme::Space::s);
        const DynamicColor markerColor = finding.severity == QLatin1String("limitation")
                                             ? Theme::Color::secondaryText
                                             : Theme::Color::tone(presentation.tone);
        auto *marker = new ThemedLabel(findingMarker(finding.severity), Theme::Font::rowTitle(), markerColor,
                                       ThemedLabel::Wrap::Off, row);
        marker->setObjectName(QStringLiteral("finding-marker"));
        marker->setFixedWidth(style.findingMarkerWidth);
        marker->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // The marker's baseline meets the first line of the body text.
        const int shift = QFontMetrics(Theme::Font::body()).ascent() - QFontMetrics(Theme::Font::rowTitle()).ascent();
        marker->setContentsMargins(0, std::max(shift, 0), 0, 0);
        rowLayout->addWidget(marker, 0, Qt::AlignTop);
        rowLayout->addWidget(new TwoToneLabel({finding.title + QStringLiteral(". "), Theme::Color::text, true},
                                              {finding.detail, Theme::Color::text, false}, Theme::Font::body(), row),
                             1);
        markSummarised(row, QAccessible::StaticText);
        group->addWidget(row);
    }
    if (key.size() > shown) {
        group->addWidget(new ThemedLabel(remainingFindingsText(key.size() - shown), Theme::Font::supporting(),
                                         Theme::Color::secondaryText, ThemedLabel::Wrap::On));
    }
    m_content->addLayout(group);
}

} // namespace corbelan

/*
 * Builds the installation guide sheet from a HandoffInputs value. The constructor makes the
 * lasting frame once: title, scroll area and footer. rebuildBody() then fills the titles and
 * replaces the scrolled content as a whole. Changed inputs and both disclosures go through that
 * same rebuild, so widgets in the body must not be kept across it; what has to survive, the inputs
 * and the two expanded flags, is held by the sheet. inspectedDrive() and notices() are static and
 * work from their argument alone, so the warnings can be worked out without a sheet.
 */
#include "views/preparation/HandoffSheet.h"

#include "design/Appearance.h"
#include "design/Backdrop.h"
#include "design/DesignAccessibility.h"
#include "design/DisclosureButton.h"
#include "design/Divider.h"
#include "design/ExternalLink.h"
#include "design/LinkButton.h"
#include "design/NativeButton.h"
#include "design/SectionHeading.h"
#include "design/SurfacePanel.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"
#include "kit/RecoveryUSBProgress.h"
#include "models/PlannerModel.h"
#include "views/common/PaneLayout.h"
#include "views/common/PaneScrollArea.h"
#include "views/common/SharePlanButton.h"
#include "views/common/TargetTitle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace corbelan {

namespace {

// The numbered circle of a guide step.
class GuideStepNumber final : public QWidget
{
public:
    // The badge is hidden from assistive technology because addSteps() already puts the number in
    // the row's accessible name.
    GuideStepNumber(int number, int size, QWidget *parent)
        : QWidget(parent)
        , m_number(number)
    {
        // Equal sides make the ellipse drawn over the whole rectangle a circle.
        setFixedSize(size, size);
        markDecorative(this);
        // Colours are resolved in paintEvent(), so a repaint is enough to follow a switch between
        // light and dark. The empty qOverload picks the update() without arguments from its
        // overloads.
        connect(&Appearance::shared(), &Appearance::darkChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Appearance &appearance = Appearance::shared();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(appearance.resolve(Theme::Color::toneFill(Tone::Info)));
        painter.drawEllipse(QRectF(rect()));
        painter.setPen(appearance.resolve(Theme::Color::link));
        painter.setFont(Theme::Font::label());
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
};

// Shared by the two cases that prove nothing about the EFI: no matching drive, and a drive whose
// evidence is Unknown.
const QString kUnverified = QStringLiteral(
    "OpenCore files not verified. An unmounted EFI cannot be inspected. Complete OCLP’s external USB handoff and "
    "confirm the destination model before starting.");

// Words the evidence no more strongly than the scan allows. Even Found speaks of files only, not
// of their configuration or of a tested start, and Missing is limited to an EFI that could be
// read.
QString openCoreStatus(const std::optional<RecoveryUSBReport> &drive)
{
    if (!drive)
        return kUnverified;
    switch (drive->openCoreFiles) {
    case USBEvidence::Found:
        return QStringLiteral("OpenCore files found. Target configuration is not verified; boot has not been tested.");
    case USBEvidence::Missing:
        return QStringLiteral("OpenCore files not found in the readable EFI. Complete OCLP’s external USB handoff and "
                              "check again before starting.");
    // Leaves the switch for the return below, so unknown evidence reads the same as having no
    // drive.
    case USBEvidence::Unknown:
        break;
    }
    return kUnverified;
}

ThemedLabel *body(const QString &text, QWidget *parent, const QString &id = {})
{
    return textLabel(text, Theme::Font::body(), Theme::Color::text, parent, id);
}

// A guide step: its title over its detail; read as one element.
QWidget *stepText(const InstallationGuide::Step &step, bool header, int spacing, QWidget *parent)
{
    auto *texts = new QWidget(parent);
    auto *layout = stacked(texts, spacing);
    // The numbered guide steps ask for a heading; the help steps pass false and get a plain label
    // in the same font.
    layout->addWidget(header ? headingLabel(step.title, Theme::Font::rowTitle(), texts)
                             : textLabel(step.title, Theme::Font::rowTitle(), Theme::Color::text, texts));
    layout->addWidget(body(step.detail, texts));
    return texts;
}

} // namespace

// Replaces only what comes from the guide. The scenario fields, the assessment and the USB scan
// keep their values and must be set separately. The key is stored along with the route because
// appleUpdateRoute() decides by the key, so changing one without the other would pair the wrong
// wording with the steps.
void HandoffInputs::useGuide(const InstallationGuide &document, const QString &key)
{
    routeKey = key;
    guide = document.route(key);
    safety = document.safety();
    crossMacUpdate = document.crossMacUpdate();
    crossMac = document.crossMac();
}

std::optional<RecoveryUSBReport> InstallationHandoffSheet::inspectedDrive(const HandoffInputs &inputs)
{
    // A missing scan is treated like one without drives, and the result is then empty.
    const QList<RecoveryUSBReport> drives =
        inputs.recoveryUSB ? inputs.recoveryUSB->drives : QList<RecoveryUSBReport>{};
    // Stays empty unless the assessment has compatibility data that names a patcher download; each
    // level is tested before it is read.
    std::optional<QString> patcherVersion;
    if (inputs.assessment.compatibility && inputs.assessment.compatibility->oclp.download)
        patcherVersion = inputs.assessment.compatibility->oclp.download->version;
    const std::optional<RecoveryUSBProgress> progress = RecoveryUSBProgress::evaluate(
        drives, inputs.needsOpenCore, inputs.assessment.targetName, inputs.assessment.modelId, patcherVersion);
    if (!progress || !progress->driveID)
        return std::nullopt;
    // The evaluation names a drive only by its id, so the full report is looked up again. With
    // drives "a" and "b" and a `driveID` of "b", the second report is returned, as a copy
    // independent of the scan.
    for (const RecoveryUSBReport &drive : drives) {
        if (drive.id == *progress->driveID)
            return drive;
    }
    return std::nullopt;
}

// The order here is the order on the sheet. A scenario entered by hand, off the Apple update
// route, that needs OpenCore and has no scan gives three lines: the destination note, the missing
// USB caution and the unverified OpenCore status.
QList<Fact> InstallationHandoffSheet::notices(const HandoffInputs &inputs)
{
    QList<Fact> facts;
    if (inputs.manual)
        facts << Fact(inputs.appleUpdateRoute() ? inputs.crossMacUpdate : inputs.crossMac, false,
                      QStringLiteral("installation-guide-destination"), Tone::Info);
    const std::optional<RecoveryUSBReport> drive = inspectedDrive(inputs);
    // The Apple update route needs no installer USB, so a missing drive is not worth a warning
    // there.
    if (!drive && !inputs.appleUpdateRoute())
        facts << Fact(QStringLiteral("Matching installer USB not confirmed. Prepare or check it before following "
                                     "these steps."),
                      false, QStringLiteral("installation-guide-usb-needed"), Tone::Caution);
    // Shown whether or not a drive matched; without one openCoreStatus() falls back to its
    // unverified text. It stays a caution even when files were found.
    if (inputs.needsOpenCore)
        facts << Fact(openCoreStatus(drive), false, QStringLiteral("installation-guide-opencore-status"),
                      Tone::Caution);
    return facts;
}

// `style` is kept as a reference and read again on each rebuild, so the object passed in must
// outlive the sheet. The default is standard().
InstallationHandoffSheet::InstallationHandoffSheet(HandoffInputs inputs, Troubleshooting showTroubleshooting,
                                                   PlannerModel *planner, QWidget *parent,
                                                   const HandoffSheetStyle &style)
    : QDialog(parent)
    , m_inputs(std::move(inputs))
    , m_showTroubleshooting(std::move(showTroubleshooting))
    , m_style(style)
{
    setObjectName(QStringLiteral("installation-handoff-guide"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(style.minimum);
    setMaximumSize(style.maximum);
    resize(style.ideal);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *backdrop = new Backdrop(this);
    outer->addWidget(backdrop);
    QVBoxLayout *stack = stacked(backdrop, 0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(Theme::Space::l, Theme::Space::l, Theme::Space::l, Theme::Space::l);
    auto *titles = new QWidget(backdrop);
    auto *titleColumn = stacked(titles, style.headerSpacing);
    // Both labels start empty; rebuildBody() sets their text, since it depends on inputs that can
    // change while the sheet is open.
    m_title = headingLabel({}, Theme::Font::paneTitle(), titles);
    m_destination = textLabel({}, Theme::Font::supporting(), Theme::Color::text, titles);
    titleColumn->addWidget(m_title);
    titleColumn->addWidget(m_destination);
    header->addWidget(titles, 1);
    header->addSpacing(Theme::Space::s);
    auto *done = new NativeButton(
        QStringLiteral("Done"), NativeButton::Role::Secondary, QStringLiteral("installation-guide-done"),
        [this] { accept(); }, backdrop);
    done->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    header->addWidget(done, 0, Qt::AlignVCenter);
    stack->addLayout(header);
    stack->addWidget(new Divider(Qt::Horizontal, backdrop));

    m_scroll = new PaneScrollArea(backdrop);
    m_scroll->setObjectName(QStringLiteral("installation-guide-scroll"));
    // The bar stays put while disclosures lengthen and shorten the body, instead of coming and
    // going with the overflow.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The stretch gives spare height to the steps, while the header and footer stay in view
    // outside the scroll area.
    stack->addWidget(m_scroll, 1);
    stack->addWidget(new Divider(Qt::Horizontal, backdrop));

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(Theme::Space::m, Theme::Space::m, Theme::Space::m, Theme::Space::m);
    footer->setSpacing(Theme::Space::m);
    footer->addWidget(textLabel(QStringLiteral("Keep these steps on your phone while the Mac restarts."),
                                Theme::Font::supporting(), Theme::Color::secondaryText, backdrop),
                      1, Qt::AlignVCenter);
    auto *share = new SharePlanButton(planner, QStringLiteral("Save Plan to Phone…"),
                                      QStringLiteral("installation-guide-phone"), backdrop);
    share->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    footer->addWidget(share);
    stack->addLayout(footer);

    // Must come last: it writes to the two title labels and the scroll area made above.
    rebuildBody();
}

void InstallationHandoffSheet::setInputs(const HandoffInputs &inputs)
{
    // Equal inputs leave the body, its focus and its scroll position alone.
    if (inputs == m_inputs)
        return;
    // Stored before the rebuild, which reads `m_inputs` and takes no argument. The expanded flags
    // are left alone, so open disclosures stay open with the new inputs.
    m_inputs = inputs;
    rebuildBody();
}

// Draws the sheet from `m_inputs` and the two expanded flags. The new content is put together
// completely before it replaces the old one in the last step.
void InstallationHandoffSheet::rebuildBody()
{
    const CompatibilityAssessment &a = m_inputs.assessment;
    // The verb follows the route: "Upgrade " for the Apple update route, "Install " for any other.
    // The window title copies the finished text so the two cannot differ.
    m_title->setText((m_inputs.appleUpdateRoute() ? QStringLiteral("Upgrade ") : QStringLiteral("Install "))
                     + targetTitle(a));
    setWindowTitle(m_title->text());
    // An assessment without a model still gets a line, "Destination: unconfirmed".
    m_destination->setText(QStringLiteral("Destination: ") + a.modelId.value_or(QStringLiteral("unconfirmed")));

    auto *content = new QWidget;
    auto *layout =
        stacked(content, Theme::Space::l, QMargins(Theme::Space::l, Theme::Space::l, Theme::Space::l, Theme::Space::l));
    // Warnings go above the steps so they are read before the first one is followed.
    for (const Fact &fact : notices(m_inputs))
        layout->addWidget(makeFactLabel(fact, content));
    addSteps(layout, content);

    auto *restart = new QWidget;
    auto *restartLayout =
        stacked(restart, Theme::Space::s, QMargins(Theme::Space::m, Theme::Space::m, Theme::Space::m, Theme::Space::m));
    restartLayout->addWidget(new SectionHeading(QStringLiteral("After the first restart"), std::nullopt, restart));
    restartLayout->addWidget(body(m_inputs.guide.restart, restart, QStringLiteral("installation-guide-restarts")));
    layout->addWidget(groupedSurface(restart, content));

    layout->addWidget(makeFactLabel(
        Fact(m_inputs.safety, false, QStringLiteral("installation-guide-safety"), Tone::Caution), content));
    // The address is copied into the handler, so the click does not depend on `m_inputs` still
    // holding the same route.
    layout->addWidget(new LinkButton(
                          m_inputs.guide.reference, LinkButton::Kind::External,
                          QStringLiteral("installation-guide-official"),
                          [url = m_inputs.guide.url] { ExternalLink::open(url); }, content),
                      0, Qt::AlignLeft);
    layout->addWidget(textLabel(QStringLiteral("Official instructions · requires internet"), Theme::Font::supporting(),
                                Theme::Color::secondaryText, content));

    // Created from the stored flag, so a rebuilt button shows the state the reader left it in.
    auto *missing =
        new DisclosureButton(m_inputs.appleUpdateRoute() ? QStringLiteral("Update not offered?")
                                                         : QStringLiteral("If the installer doesn’t appear"),
                             m_missingExpanded, QStringLiteral("installation-guide-missing"), content);
    // The flag has to change before the rebuild, because the new button and the help beneath it
    // are both made from it.
    connect(missing, &DisclosureButton::toggled, this, [this](bool expanded) {
        m_missingExpanded = expanded;
        rebuildBody();
    });
    layout->addWidget(missing, 0, Qt::AlignLeft);
    if (m_missingExpanded)
        addMissingHelp(layout, content);

    // Works like the disclosure above but with its own flag, so the two open and close
    // independently.
    auto *after = new DisclosureButton(QStringLiteral("After macOS is installed"), m_afterExpanded,
                                       QStringLiteral("installation-guide-after"), content);
    connect(after, &DisclosureButton::toggled, this, [this](bool expanded) {
        m_afterExpanded = expanded;
        rebuildBody();
    });
    layout->addWidget(after, 0, Qt::AlignLeft);
    if (m_afterExpanded) {
        layout->addWidget(body(m_inputs.guide.after, content));
        // Root patches concern only a Mac that needs OpenCore, so others see the route's own notes
        // alone.
        if (m_inputs.needsOpenCore)
            layout->addWidget(textLabel(QStringLiteral("Root patches can need exact-build KDK or MetallibSupportPkg "
                                                       "downloads. Keep a tested recovery connection available."),
                                        Theme::Font::supporting(), Theme::Color::text, content));
    }
    // Takes up the height left under a short body, so the rows stay together at the top.
    layout->addStretch();
    m_scroll->replaceContent(content, true);
}

// Steps are numbered from 1 in guide order, and the same number serves the badge, the object name
// and the spoken text. Inserting a step therefore shifts the names of those after it.
void InstallationHandoffSheet::addSteps(QVBoxLayout *layout, QWidget *owner)
{
    int number = 0;
    for (const InstallationGuide::Step &step : m_inputs.guide.steps) {
        ++number;
        auto *row = new QWidget(owner);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(Theme::Space::m);
        rowLayout->addWidget(new GuideStepNumber(number, m_style.stepBadge, row), 0, Qt::AlignTop);
        rowLayout->addWidget(stepText(step, true, m_style.stepTextSpacing, row), 1);
        row->setObjectName(QStringLiteral("installation-guide-step-") + QString::number(number));
        // Joins the parts into one sentence-like text: a first step "Restart" with the detail
        // "Hold the button" is read as "1. Restart. Hold the button". The row is then marked as
        // summarised static text, so this name speaks for the labels inside it.
        row->setAccessibleName(QString::number(number) + QStringLiteral(". ") + step.title + QStringLiteral(". ")
                               + step.detail);
        markSummarised(row, QAccessible::StaticText);
        layout->addWidget(row);
    }
}

// Adds the in-app help link first, then one of two bodies: the route's single paragraph, or its
// list of help steps followed by an external link. Called only while the disclosure is open.
void InstallationHandoffSheet::addMissingHelp(QVBoxLayout *layout, QWidget *owner)
{
    layout->addWidget(new LinkButton(
                          m_inputs.appleUpdateRoute() ? QStringLiteral("Software Update Help")
                                                      : QStringLiteral("Troubleshoot Startup in Tessary"),
                          LinkButton::Kind::Command, QStringLiteral("installation-guide-help-in-app"),
                          [this] { openHelp(); }, owner),
                      0, Qt::AlignLeft);
    // A route without structured help ends here, and so gets no external troubleshooting link.
    if (!m_inputs.guide.help) {
        layout->addWidget(body(m_inputs.guide.missing, owner));
        return;
    }
    const InstallationGuide::Help &help = *m_inputs.guide.help;
    // Used only for the object names. Unlike the guide steps, these rows show no number and do not
    // speak one, as they are not marked as a sequence.
    int number = 0;
    for (const InstallationGuide::Step &step : help.steps) {
        ++number;
        QWidget *row = stepText(step, false, m_style.stepTextSpacing, owner);
        row->setObjectName(QStringLiteral("installation-guide-help-") + QString::number(number));
        row->setAccessibleName(step.title + QStringLiteral(". ") + step.detail);
        markSummarised(row, QAccessible::StaticText);
        layout->addWidget(row);
    }
    layout->addWidget(new LinkButton(
                          help.reference, LinkButton::Kind::External,
                          QStringLiteral("installation-guide-troubleshooting"),
                          [url = help.url] { ExternalLink::open(url); }, owner),
                      0, Qt::AlignLeft);
}

void InstallationHandoffSheet::openHelp()
{
    // Chosen at the click from the current inputs: "ota" for the Apple update route, "boot" for
    // the others.
    const QString topic = m_inputs.appleUpdateRoute() ? QStringLiteral("ota") : QStringLiteral("boot");
    // Copied before accept(), so the call after closing touches no member of the sheet, whatever
    // its closing sets off.
    const Troubleshooting show = m_showTroubleshooting;
    accept();
    // The callback may be empty, and calling an empty std::function throws; the sheet then simply
    // closes.
    if (show)
        show(topic);
}

} // namespace corbelan

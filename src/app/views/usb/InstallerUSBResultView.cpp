/*
 * Builds the widgets the sheet shows after a run has ended, and the numbered steps of the Terminal
 * path. makeInstallerUSBResult chooses by guide.outcome: an empty widget without one, a callout
 * for a run that was refused, failed or stopped, and otherwise the results card, which phone
 * actions and a next step follow only for a verified installer. The helpers keep no state and
 * build from the readings and actions passed to them, so nothing here watches for later readings.
 * The share status line is the exception, as it follows a signal of the planner. Texts and row
 * states come from InstallerUSBText; layout and enabling are decided here.
 */
#include "views/usb/InstallerUSBResultView.h"

#include "design/Callout.h"
#include "design/Divider.h"
#include "design/LinkButton.h"
#include "design/NativeButton.h"
#include "design/QuietButton.h"
#include "design/StatusChip.h"
#include "design/StatusGlyph.h"
#include "design/SurfacePanel.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"
#include "models/PlannerModel.h"
#include "views/common/OpenCoreHandoff.h"
#include "views/common/PaneLayout.h"
#include "views/common/PreflightWidgets.h"
#include "views/common/SharePlanButton.h"
#include "views/usb/InstallerUSBText.h"
#include "views/usb/UsbStyles.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corbelan {

namespace {

using Outcome = InstallerUSBGuide::Outcome;
using KitKind = InstallerUSBGuide::KitState::Kind;

// The glyph stands left, title and chip share a line, and the detail goes below when there is one.
// status.id names the row, and with the suffixes "-value" and "-detail" also its chip and detail
// label, so two rows in one card need different ids.
QWidget *statusRow(const InstallerUSBText::StatusRow &status, QWidget *parent)
{
    const UsbStyle &style = UsbStyle::standard();
    auto *row = new QWidget(parent);
    row->setObjectName(status.id);
    // An empty detail takes its separator with it: title "A" and value "B" read as "A, B", with no
    // trailing comma.
    row->setAccessibleName(status.title + QStringLiteral(", ") + status.value
                           + (status.detail.isEmpty() ? QString() : QStringLiteral(", ") + status.detail));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(Theme::Space::l, style.statusRowVerticalPadding, Theme::Space::l,
                             style.statusRowVerticalPadding);
    line->setSpacing(Theme::Space::m);
    // The slot has a fixed width, so the texts of all rows start at the same place whatever the
    // width of the glyph.
    auto *glyphSlot = new QWidget(row);
    glyphSlot->setFixedWidth(style.statusGlyphFrame);
    auto *glyphLayout = new QVBoxLayout(glyphSlot);
    // The single pixel on top lowers the glyph a little against the title line, since both are
    // aligned to the top of the row.
    glyphLayout->setContentsMargins(0, 1, 0, 0);
    // Only the neutral mark is set here; the other marks stay at their defaults in glyphMark.
    glyphLayout->addWidget(new StatusGlyph(glyphMark(status.tone, {.neutral = GlyphMark::Minus}), status.tone,
                                           style.statusGlyphSize, glyphSlot),
                           0, Qt::AlignHCenter | Qt::AlignTop);
    line->addWidget(glyphSlot, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(style.rowTextSpacing);
    auto *top = rowLayout(Theme::Space::s);
    // The title takes all the stretch, which pushes the chip to the right edge.
    top->addWidget(textLabel(status.title, Theme::Font::rowTitle(), Theme::Color::text, row), 1, Qt::AlignVCenter);
    auto *chip = new StatusChip(status.value, status.tone, row);
    chip->setObjectName(status.id + QStringLiteral("-value"));
    top->addWidget(chip, 0, Qt::AlignVCenter);
    texts->addLayout(top);
    if (!status.detail.isEmpty())
        texts->addWidget(textLabel(status.detail, Theme::Font::supporting(), Theme::Color::secondaryText, row,
                                   status.id + QStringLiteral("-detail")));
    line->addLayout(texts, 1);
    return row;
}

// The indent is a layout margin, so the divider needs a holder around it: the holder spans the
// card while the line starts further in.
QWidget *insetDivider(QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(UsbStyle::standard().resultDividerIndent, 0, 0, 0);
    layout->addWidget(new Divider(Qt::Horizontal, holder));
    return holder;
}

// The kit row with what goes below it: the add button, or the remedies of a failed copy.
QWidget *kitBlock(const InstallerUSBSheetReadings &readings, const InstallerUSBSheetActions &actions,
                  const std::optional<RecoveryUSBSummary> &summary, QWidget *parent)
{
    const InstallerUSBGuide &guide = readings.guide;
    auto *block = new QWidget(parent);
    QVBoxLayout *layout = stacked(block, 0);
    layout->addWidget(statusRow(InstallerUSBText::kitRow(guide.kit, summary), block));
    // No margin on top, because the status row above brings its own bottom padding. Left and right
    // are the same as in statusRow, which keeps the button in line with the row's edge.
    const QMargins below(Theme::Space::l, 0, Theme::Space::l, Theme::Space::s);
    // Only the kinds NotRequested and Failed add something below the row; for any other kind the
    // block is the row alone.
    if (guide.kit.kind == KitKind::NotRequested) {
        layout->setSpacing(Theme::Space::s);
        auto *holder = new QWidget(block);
        QVBoxLayout *inner = stacked(holder, 0, below);
        auto *add = new NativeButton(QStringLiteral("Add Recovery Kit…"), NativeButton::Role::Secondary,
                                     QStringLiteral("usb-guide-add-kit"), actions.addInstallerKit, holder);
        // An unset action leaves the button visible but disabled, so a press can't reach an empty
        // function.
        add->setEnabled(bool(actions.addInstallerKit));
        inner->addWidget(add, 0, Qt::AlignLeft);
        layout->addWidget(holder);
    } else if (guide.kit.kind == KitKind::Failed) {
        auto *holder = new QWidget(block);
        QVBoxLayout *inner = stacked(holder, Theme::Space::s, below);
        inner->addWidget(makeFactLabel(Fact(QStringLiteral("The macOS installer is separate from the recovery kit. "
                                                           "Don't erase or recreate it to fix a kit-copy error."),
                                            true, QStringLiteral("usb-guide-kit-preserve-installer")),
                                       holder));
        auto *recheck = new NativeButton(QStringLiteral("Check USB & Add Kit…"), NativeButton::Role::Primary,
                                         QStringLiteral("usb-guide-kit-recheck"), actions.openRecovery, holder);
        // Both remedies are held back while a kit is being saved, so a second copy can't be
        // started from this block during the first.
        recheck->setEnabled(!readings.savingKit && bool(actions.openRecovery));
        inner->addWidget(recheck, 0, Qt::AlignLeft);
        // The choice rests on the text of the failure, so rewording a kit error can change whether
        // this link appears. When it doesn't, the check above remains as the only remedy.
        if (InstallerUSBText::offersKitRetry(guide.kit.text)) {
            auto *retry = new LinkButton(QStringLiteral("Retry on Same USB"), LinkButton::Kind::Command,
                                         QStringLiteral("usb-guide-retry-kit"), actions.retryInstallerKit, holder);
            retry->setEnabled(!readings.savingKit && bool(actions.retryInstallerKit));
            inner->addWidget(retry, 0, Qt::AlignLeft);
        }
        layout->addWidget(holder);
    }
    return block;
}

// The card has two rows, installer and kit, and a third for OpenCore when the plan needs it. The
// verified flag changes only the installer row here; the caller uses it again to decide what may
// follow the card.
QWidget *resultsCard(const InstallerUSBSheetReadings &readings, const InstallerUSBSheetActions &actions, bool verified,
                     QWidget *parent)
{
    const InstallerUSBGuide &guide = readings.guide;
    // Worked out once and handed to both the kit row and the OpenCore row, so the two can't
    // disagree about the same USB.
    const std::optional<RecoveryUSBSummary> summary =
        InstallerUSBText::resultSummary(guide, readings.recoveryUSB, readings.usbDestinations);
    auto *rows = new QWidget;
    QVBoxLayout *layout = stacked(rows, 0);
    layout->addWidget(statusRow(InstallerUSBText::installerRow(guide.config, verified), rows));
    layout->addWidget(insetDivider(rows));
    layout->addWidget(kitBlock(readings, actions, summary, rows));
    if (guide.config.needsOpenCore) {
        // The divider is added together with its row, so a card without the OpenCore row doesn't
        // end in a stray line.
        layout->addWidget(insetDivider(rows));
        layout->addWidget(statusRow(InstallerUSBText::openCoreRow(summary), rows));
    }
    SurfacePanel *card = groupedSurface(rows, parent);
    card->setObjectName(QStringLiteral("usb-guide-results"));
    return card;
}

// Has two sources: a live planner, which gives sharing, export and a status line, or else the
// plain callbacks of the config. The result is null when there is neither, and the caller must
// test for it. The HTML link depends on the first callback: a config with savePlanHTML but no
// savePlanToPhone also gives null.
QWidget *phoneActions(const InstallerUSBConfig &config, QWidget *parent)
{
    if (PlannerModel *planner = config.phonePlanner.data()) {
        auto *block = new QWidget(parent);
        QVBoxLayout *layout = stacked(block, Theme::Space::xs);
        layout->addWidget(new SharePlanButton(planner, QString::fromUtf8(SharePlanButton::kDefaultTitle),
                                              QStringLiteral("usb-guide-phone"), block),
                          0, Qt::AlignLeft);
        // The button holds the planner through a QPointer, because the sheet may outlive it; a
        // press after the planner is gone does nothing.
        layout->addWidget(new QuietButton(
                              QStringLiteral("Save Offline HTML…"), QStringLiteral("usb-guide-phone-html"),
                              [planner = QPointer<PlannerModel>(planner)] {
                                  if (planner)
                                      planner->exportPlan();
                              },
                              block),
                          0, Qt::AlignLeft);
        auto *status = textLabel(planner->shareStatus().value_or(QString()), Theme::Font::supporting(),
                                 Theme::Color::text, block, QStringLiteral("usb-guide-share-status"));
        // Hidden while there is no status, so that an empty label takes no room in the layout.
        status->setVisible(planner->shareStatus().has_value());
        // The status line follows the sharing picker while the sheet shows it.
        QObject::connect(planner, &PlannerModel::fileStateChanged, status, [status](const PlanFileState &files) {
            // The label is the context object of this connection, so Qt drops the connection when
            // the label is destroyed and the lambda can't touch a deleted widget.
            status->setText(files.shareStatus.value_or(QString()));
            status->setVisible(files.shareStatus.has_value());
        });
        layout->addWidget(status);
        return block;
    }
    if (!config.savePlanToPhone)
        return nullptr;
    auto *block = new QWidget(parent);
    QVBoxLayout *layout = stacked(block, Theme::Space::xs);
    layout->addWidget(new NativeButton(QStringLiteral("Save Plan to Phone…"), NativeButton::Role::Secondary,
                                       QStringLiteral("usb-guide-phone"), config.savePlanToPhone, block),
                      0, Qt::AlignLeft);
    if (config.savePlanHTML)
        layout->addWidget(new LinkButton(QStringLiteral("Save Offline HTML…"), LinkButton::Kind::Command,
                                         QStringLiteral("usb-guide-phone-html"), config.savePlanHTML, block),
                          0, Qt::AlignLeft);
    return block;
}

// number is what the reader sees and also ends the object name, so the third step is
// "usb-guide-step-3". Callers count from 1.
QWidget *numbered(int number, const QString &text, QWidget *parent)
{
    const UsbStyle &style = UsbStyle::standard();
    auto *step = new QWidget(parent);
    step->setObjectName(QStringLiteral("usb-guide-step-") + QString::number(number));
    auto *row = new QHBoxLayout(step);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Theme::Space::s);
    auto *digit =
        new ThemedLabel(QString::number(number), Theme::Font::system(style.stepNumberPixelSize, QFont::DemiBold),
                        Theme::Color::secondaryText, ThemedLabel::Wrap::Off, step);
    // A fixed width keeps the step texts in one column although digits differ in width.
    digit->setFixedWidth(style.stepNumberWidth);
    row->addWidget(digit, 0, Qt::AlignTop);
    row->addWidget(textLabel(text, Theme::Font::body(), Theme::Color::text, step), 1);
    return step;
}

// The next step for a plan that needs OpenCore. The check link is built here but placed by
// OpenCoreHandoff, which receives it together with the model id.
QWidget *openCoreNext(const InstallerUSBSheetReadings &readings, const InstallerUSBSheetActions &actions,
                      QWidget *parent)
{
    const InstallerUSBGuide &guide = readings.guide;
    auto *link =
        new LinkButton(readings.verifyingRecoveryUSB ? QStringLiteral("Checking…") : QStringLiteral("Check USB"),
                       LinkButton::Kind::Command, QStringLiteral("usb-guide-recheck"), actions.recheckInstallerUSB);
    // Waits for a running check and also for a running kit copy, so a check can't be asked for
    // while the kit is still being written.
    link->setEnabled(!readings.verifyingRecoveryUSB && !readings.savingKit && bool(actions.recheckInstallerUSB));
    auto *content = new QWidget;
    QVBoxLayout *layout =
        stacked(content, 0, QMargins(Theme::Space::l, Theme::Space::l, Theme::Space::l, Theme::Space::l));
    layout->addWidget(
        new OpenCoreHandoff(guide.config.modelId, QStringLiteral("usb-guide-boot-readiness"), true, link, content));
    SurfacePanel *panel = tonePanel(content, Tone::Caution, parent);
    panel->setObjectName(QStringLiteral("usb-guide-next-oclp"));
    return panel;
}

// The next step for a plan that starts without OpenCore. Its button has the same object name as
// the link in openCoreNext; the names don't clash because a result contains one of the two panels,
// never both.
QWidget *appleNext(const InstallerUSBSheetReadings &readings, const InstallerUSBSheetActions &actions, QWidget *parent)
{
    auto *content = new QWidget;
    QVBoxLayout *layout =
        stacked(content, Theme::Space::s, QMargins(Theme::Space::m, Theme::Space::m, Theme::Space::m, Theme::Space::m));
    layout->addWidget(textLabel(QStringLiteral("NEXT"), Theme::Font::eyebrow(), Theme::Color::accent, content));
    layout->addWidget(
        textLabel(QStringLiteral("Start the Mac from your USB"), Theme::Font::rowTitle(), Theme::Color::text, content));
    auto *recheck = new NativeButton(
        readings.verifyingRecoveryUSB ? QStringLiteral("Checking…") : QStringLiteral("Check USB Again"),
        NativeButton::Role::Secondary, QStringLiteral("usb-guide-recheck"), actions.recheckInstallerUSB, content);
    recheck->setEnabled(!readings.verifyingRecoveryUSB && bool(actions.recheckInstallerUSB));
    layout->addWidget(recheck, 0, Qt::AlignLeft);
    const QStringList steps = InstallerUSBText::appleSteps(readings.guide.config.targetName);
    // The index starts at 0 and the shown number at 1, so three steps are numbered 1, 2 and 3.
    for (qsizetype index = 0; index < steps.size(); ++index)
        layout->addWidget(numbered(int(index) + 1, steps.at(index), content));
    SurfacePanel *card = groupedSurface(content, parent);
    card->setObjectName(QStringLiteral("usb-guide-next-apple"));
    return card;
}

// Returns null for Created, so the caller has to sort that kind out first. The switch has no
// default, which lets a compiler warn when a new kind is added without a case.
QWidget *outcomeCallout(const Outcome &outcome, const InstallerUSBSheetActions &actions, QWidget *parent)
{
    switch (outcome.kind) {
    // A refusal has a single text, which takes the place of the heading; there is no second
    // paragraph.
    case Outcome::Kind::Refused:
        return new Callout(Tone::Info, GlyphMark::Info, outcome.text, std::nullopt, QStringLiteral("usb-guide-refused"),
                           nullptr, parent);
    case Outcome::Kind::Failed: {
        auto *copy = new LinkButton(QStringLiteral("Copy Diagnostics"), LinkButton::Kind::Command,
                                    QStringLiteral("usb-guide-copy-diagnostics"), actions.copyDiagnostics);
        copy->setEnabled(bool(actions.copyDiagnostics));
        // The fixed sentences are joined on with a leading space, so outcome.text should be a
        // complete sentence with its own full stop.
        return new Callout(Tone::Critical, GlyphMark::Cross, QStringLiteral("Apple’s tool reported a problem"),
                           outcome.text
                               + QStringLiteral(" The USB is not a usable installer. Choose a drive and try again."),
                           QStringLiteral("usb-guide-failed"), copy, parent);
    }
    case Outcome::Kind::Stopped:
        return new Callout(Tone::Caution, GlyphMark::Exclamation, QStringLiteral("Creation was stopped"),
                           QStringLiteral("The USB is half-written and isn’t a usable installer. Nothing was marked as "
                                          "finished."),
                           QStringLiteral("usb-guide-stopped"), nullptr, parent);
    case Outcome::Kind::Created:
        break;
    }
    return nullptr;
}

} // namespace

// Never returns null: a guide without an outcome gives an empty widget that still has its object
// name. Each early return leaves out everything that would need a better outcome.
QWidget *makeInstallerUSBResult(const InstallerUSBSheetReadings &readings, const InstallerUSBSheetActions &actions,
                                QWidget *parent)
{
    const InstallerUSBGuide &guide = readings.guide;
    auto *content = new QWidget(parent);
    content->setObjectName(QStringLiteral("usb-guide-result"));
    QVBoxLayout *layout = stacked(content, Theme::Space::m);
    if (!guide.outcome)
        return content;
    // Created must not get into this branch, because outcomeCallout would return null and that
    // would go straight into the layout.
    if (guide.outcome->kind != Outcome::Kind::Created) {
        layout->addWidget(outcomeCallout(*guide.outcome, actions, content));
        return content;
    }
    const bool verified = guide.outcome->installerVerified;
    layout->addWidget(resultsCard(readings, actions, verified, content));
    // An installer that wasn't verified shows its card and nothing more, so no steps tell the user
    // to start a Mac from it.
    if (!verified)
        return content;
    if (QWidget *phone = phoneActions(guide.config, content))
        layout->addWidget(phone);
    // Uses the same flag as the third row of the card, so the OpenCore row and the OpenCore panel
    // appear together or not at all.
    layout->addWidget(guide.config.needsOpenCore ? openCoreNext(readings, actions, content)
                                                 : appleNext(readings, actions, content));
    return content;
}

// Reads only the guide's choice and not its outcome, so it can be built before any run has ended.
QWidget *makeInstallerUSBTerminalSteps(const InstallerUSBGuide &guide, QWidget *parent)
{
    auto *content = new QWidget(parent);
    QVBoxLayout *layout = stacked(content, Theme::Space::m);
    auto *steps = new QWidget;
    QVBoxLayout *inner =
        stacked(steps, Theme::Space::s, QMargins(Theme::Space::m, Theme::Space::m, Theme::Space::m, Theme::Space::m));
    const QStringList lines = InstallerUSBText::terminalSteps(guide.choice());
    for (qsizetype index = 0; index < lines.size(); ++index)
        inner->addWidget(numbered(int(index) + 1, lines.at(index), steps));
    SurfacePanel *card = groupedSurface(steps, content);
    card->setObjectName(QStringLiteral("usb-guide-terminal-steps"));
    layout->addWidget(card);
    // Stands below the card and without a number, since it holds for the whole procedure and isn't
    // a step of its own.
    layout->addWidget(makeFactLabel(Fact(QStringLiteral("When it’s done, come back and check the USB. Don’t unplug it "
                                                        "until Terminal finishes."),
                                         true),
                                    content));
    return content;
}

} // namespace corbelan

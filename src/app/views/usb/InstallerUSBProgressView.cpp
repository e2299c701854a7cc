/*
 * Builds the view of a running installer job from one snapshot of the guide.
 * makeInstallerUSBProgress stacks the password notice, the phase list, the bar, the status line
 * and the optional log, and leaves out the parts that the stage or the readings do not call for.
 * States, percentages and wording come from InstallerUSBText; the code here chooses the widgets
 * for them. Nothing is updated in place: new progress shows when the view is built again. The log
 * toggle is the one control that writes back, through its action.
 */
#include "views/usb/InstallerUSBProgressView.h"

#include "design/Appearance.h"
#include "design/DisclosureButton.h"
#include "design/Spinner.h"
#include "design/StatusGlyph.h"
#include "design/SurfacePanel.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"
#include "views/common/PaneLayout.h"
#include "views/common/PreflightWidgets.h"
#include "views/usb/InstallerUSBText.h"
#include "views/usb/UsbStyles.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace corbelan {

namespace {

using State = StepBadge::State;

// The ring of a phase that has not started.
class PendingMark final : public QWidget
{
public:
    explicit PendingMark(QWidget *parent)
        : QWidget(parent)
    {
        // Two more than the circle's side, which leaves a margin of one pixel all round for smooth
        // edges.
        const UsbStyle &style = UsbStyle::standard();
        setFixedSize(style.pendingCircleSide + 2, style.pendingCircleSide + 2);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const UsbStyle &style = UsbStyle::standard();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour is resolved at each paint, so a repaint after a change between light and dark
        // picks up the right one.
        painter.setPen(QPen(Theme::Color::border.resolved(Appearance::shared().isDark()), style.pendingCircleStroke));
        // One pixel for the margin plus half the stroke, because the pen is centred on the path.
        // With a side of 16 and a stroke of 2 the widget is 18 wide, the inset is 2, the path is
        // 14 wide and the painted ring spans the full 16.
        const qreal inset = 1 + style.pendingCircleStroke / 2;
        painter.drawEllipse(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
    }
};

QWidget *spinner(QWidget *parent)
{
    auto *turning = new Spinner(parent);
    const int side = UsbStyle::standard().phaseSpinnerSide;
    turning->setFixedSize(side, side);
    return turning;
}

// Puts the mark for a state in a slot of fixed width. The check, the spinner and the ring may
// differ in size, and the slot keeps the titles beside them in one column.
QWidget *markFor(State state, QWidget *parent)
{
    const UsbStyle &style = UsbStyle::standard();
    auto *slot = new QWidget(parent);
    slot->setFixedWidth(style.phaseMarkSlot);
    auto *layout = new QHBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    switch (state) {
    case State::Done:
        layout->addWidget(new StatusGlyph(GlyphMark::Check, Tone::Positive, style.phaseGlyphSize, slot), 0,
                          Qt::AlignCenter);
        break;
    case State::Current:
        layout->addWidget(spinner(slot), 0, Qt::AlignCenter);
        break;
    case State::Upcoming:
        layout->addWidget(new PendingMark(slot), 0, Qt::AlignCenter);
        break;
    }
    return slot;
}

// Rows and states come from two calls and are paired by index, so phaseStates must return at least
// as many entries as phases(guide.includeKit); at() does not accept an index past the end.
QWidget *phaseList(const InstallerUSBGuide &guide, QWidget *parent)
{
    auto *list = new QWidget(parent);
    list->setObjectName(QStringLiteral("usb-guide-phases"));
    QVBoxLayout *layout = stacked(list, Theme::Space::s);
    const QList<InstallerUSBText::PhaseRow> rows = InstallerUSBText::phases(guide.includeKit);
    const QList<State> states = InstallerUSBText::phaseStates(guide);
    for (qsizetype index = 0; index < rows.size(); ++index) {
        const State state = states.at(index);
        auto *row = new QWidget(list);
        row->setObjectName(QStringLiteral("usb-guide-phase-") + QString::number(index));
        // The mark and the text colour show the state to the eye only, so the accessible name
        // carries both the title and the state.
        row->setAccessibleName(InstallerUSBText::phaseAccessibleLabel(rows.at(index).title, state));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(Theme::Space::s);
        line->addWidget(markFor(state, row), 0, Qt::AlignVCenter);
        line->addWidget(new ThemedLabel(rows.at(index).title,
                                        state == State::Current ? Theme::Font::bodyMedium() : Theme::Font::body(),
                                        state == State::Upcoming ? Theme::Color::secondaryText : Theme::Color::text,
                                        ThemedLabel::Wrap::Off, row),
                        0, Qt::AlignVCenter);
        if (const std::optional<QString> percent = InstallerUSBText::rowPercent(guide, index, state))
            line->addWidget(textLabel(*percent, Theme::Font::supporting(), Theme::Color::secondaryText, row,
                                      QStringLiteral("usb-guide-percent")),
                            0, Qt::AlignVCenter);
        // Takes up the spare width, so the percentage stays next to its title instead of drifting
        // to the right.
        line->addStretch(1);
        layout->addWidget(row);
    }
    return list;
}

// Draws a bar below 100 and a spinner with a line of text at 100. A step can report 100% and still
// be working, and a full, motionless bar would look finished or stuck: 99 gives a bar at 99 of
// 100, 100 gives the spinner.
QWidget *bar(const InstallerUSBGuide &guide, int percent, QWidget *parent)
{
    if (percent == 100) {
        auto *line = new QWidget(parent);
        line->setObjectName(QStringLiteral("usb-guide-phase-finishing"));
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(Theme::Space::s);
        row->addWidget(spinner(line), 0, Qt::AlignVCenter);
        row->addWidget(new ThemedLabel(QStringLiteral("100% reported · finishing this step…"),
                                       Theme::Font::supporting(), Theme::Color::secondaryText, ThemedLabel::Wrap::On,
                                       line),
                       1, Qt::AlignVCenter);
        return line;
    }
    auto *progress = new DeterminateProgress(percent, 100, parent);
    progress->setObjectName(QStringLiteral("usb-guide-progress"));
    progress->setMaximumWidth(UsbStyle::standard().progressMaximumWidth);
    // A phase other than Erasing is announced as copying, so another phase that gains a percentage
    // needs its own name here.
    progress->setAccessibleName(guide.progress.phase == InstallerUSBPhase::Erasing ? QStringLiteral("Erasing")
                                                                                   : QStringLiteral("Copying macOS"));
    progress->setAccessibleDescription(QString::number(percent) + QStringLiteral(" percent"));
    return progress;
}

} // namespace

// Builds the content for the current stage. The phase list and the status line are in it at every
// stage; the notice, the bar and the log are conditional.
QWidget *makeInstallerUSBProgress(const InstallerUSBSheetReadings &readings, const InstallerUSBSheetActions &actions,
                                  QWidget *parent)
{
    const InstallerUSBGuide &guide = readings.guide;
    auto *content = new QWidget(parent);
    content->setObjectName(QStringLiteral("usb-guide-progress-view"));
    QVBoxLayout *layout = stacked(content, Theme::Space::m);
    if (guide.stage == InstallerUSBGuide::Stage::Authorizing)
        layout->addWidget(makeFactLabel(
            Fact(QStringLiteral("macOS is asking for your administrator password. Tessary never sees it."), false,
                 QStringLiteral("usb-guide-auth-text")),
            content));
    layout->addWidget(phaseList(guide, content));
    // No percentage means no bar at all, rather than one standing at zero.
    if (const std::optional<int> percent = InstallerUSBText::barPercent(guide))
        layout->addWidget(bar(guide, *percent, content));
    layout->addWidget(
        makeFactLabel(Fact(InstallerUSBText::statusText(guide), true, QStringLiteral("usb-guide-status")), content));
    // Needs both the creating stage and a log text; the text is dereferenced further down, so this
    // test has to enclose it.
    if (guide.stage == InstallerUSBGuide::Stage::Creating && readings.installerLogText) {
        auto *toggle = new DisclosureButton(QStringLiteral("Technical Details"), guide.showLog,
                                            QStringLiteral("usb-guide-log-toggle"), content);
        // The open state lives in guide.showLog. The toggle only reports the change, and the log
        // appears or goes when the view is built with the new flag. The action is copied and may
        // be empty.
        QObject::connect(toggle, &DisclosureButton::toggled, content,
                         [write = actions.setShowInstallerLog](bool expanded) {
                             if (write)
                                 write(expanded);
                         });
        layout->addWidget(toggle, 0, Qt::AlignLeft);
        if (guide.showLog) {
            auto *text = new QWidget;
            QVBoxLayout *inner =
                stacked(text, 0, QMargins(Theme::Space::s, Theme::Space::s, Theme::Space::s, Theme::Space::s));
            // Selection is on so that the log text can be copied out, and wrapping keeps long
            // lines inside the card.
            inner->addWidget(new ThemedLabel(*readings.installerLogText, Theme::Font::mono(),
                                             Theme::Color::secondaryText, ThemedLabel::Wrap::On, text,
                                             ThemedLabel::Selection::On));
            SurfacePanel *card = groupedSurface(text, content);
            card->setObjectName(QStringLiteral("usb-guide-log"));
            layout->addWidget(card);
        }
    }
    return content;
}

} // namespace corbelan

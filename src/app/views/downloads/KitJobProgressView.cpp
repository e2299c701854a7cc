/*
 * Shows one running kit job as a heading, a list of steps, a bar, a detail line and a button that
 * stops it. The constructor builds every widget once, draws the job's first progress and then
 * follows the job, so each later report arrives in `draw`. `draw` creates nothing: it switches
 * visibility, text and colour on the existing widgets. Both read the step table for the same job
 * kind, and its order ties each table entry to its row in `m_steps`.
 */
#include "views/downloads/KitJobProgressView.h"

#include "design/Appearance.h"
#include "design/DesignAccessibility.h"
#include "design/NativeButton.h"
#include "design/Spinner.h"
#include "design/StatusGlyph.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"
#include "models/PreflightModel.h"
#include "views/common/FollowWork.h"
#include "views/common/KeptWidgets.h"
#include "views/common/PaneLayout.h"
#include "views/common/PreflightWidgets.h"
#include "views/downloads/DownloadsWidgets.h"
#include "views/downloads/RecoveryKitWording.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace corbelan {

namespace {

using namespace RecoveryKitWording;

// A later step's empty circle.
class KitStepCircle final : public QWidget
{
public:
    KitStepCircle(int diameter, QWidget *parent)
        : QWidget(parent)
    {
        // One point of room on every side, so the stroke is not cut.
        setFixedSize(diameter + 2, diameter + 2);
        markDecorative(this);
        // The colour is resolved while painting, so a switch between light and dark needs a
        // repaint. With `this` as context, the connection ends with the circle.
        connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(Appearance::shared().resolve(Theme::Color::border));
        pen.setWidthF(1.5);
        painter.setPen(pen);
        // The inset is the 1 point of room plus 0.75, half the stroke's width. For a diameter of
        // 14 the widget is 16 wide and the ellipse 12.5, and the stroke's outer edge measures 14
        // again.
        painter.drawEllipse(QRectF(rect()).adjusted(1.75, 1.75, -1.75, -1.75));
    }
};

} // namespace

KitJobProgressView::KitJobProgressView(const KitOperation &job, PreflightModel &live, std::function<void()> stop,
                                       const DownloadsStyle &style, QWidget *parent)
    : QWidget(parent)
    , m_kind(job.kind)
{
    setObjectName(QStringLiteral("kit-progress-block"));
    QVBoxLayout *layout = stacked(this, Theme::Space::s);
    layout->addWidget(headingLabel(progressHeading(job), Theme::Font::rowTitle(), this));

    auto *list = new QWidget(this);
    list->setObjectName(QStringLiteral("kit-phases"));
    QVBoxLayout *listLayout = stacked(list, Theme::Space::xs);
    const QList<Step> table = steps(job.kind);
    for (int index = 0; index < table.size(); ++index) {
        StepRow step;
        QHBoxLayout *rowLayout =
            rowIn(step.row, Theme::Space::s, list, QStringLiteral("kit-phase-") + QString::number(index));
        // The three marks are made once; each report shows the one its step needs.
        auto *marker = new QWidget(step.row);
        marker->setFixedWidth(style.stepMarker);
        QVBoxLayout *markerLayout = stacked(marker, 0);
        step.done = new StatusGlyph(GlyphMark::Check, Tone::Positive, style.stepGlyph, marker);
        auto *spinner = new Spinner(marker);
        spinner->setFixedSize(style.stepGlyph, style.stepGlyph);
        markDecorative(spinner);
        step.current = spinner;
        step.later = new KitStepCircle(style.stepCircle, marker);
        int markHeight = 0;
        for (QWidget *mark : {step.done, step.current, step.later}) {
            markerLayout->addWidget(mark, 0, Qt::AlignCenter);
            markHeight = std::max(markHeight, mark->sizeHint().height());
        }
        // As tall as the tallest mark, so a step's row keeps its height whichever mark it shows.
        marker->setFixedHeight(markHeight);
        rowLayout->addWidget(marker, 0, Qt::AlignVCenter);
        step.label = new ThemedLabel(table.at(index).label, Theme::Font::body(), Theme::Color::text,
                                     ThemedLabel::Wrap::On, step.row);
        rowLayout->addWidget(step.label, 1, Qt::AlignVCenter);
        listLayout->addWidget(step.row);
        // Rows are appended in table order, so `draw` can use one index for both the table and the
        // rows.
        m_steps << step;
    }
    layout->addWidget(list);

    // The range of 0 to 1 matches the fractions that `draw` passes in.
    m_bar = new DeterminateProgress(0, 1, this);
    m_bar->setObjectName(QStringLiteral("kit-progress"));
    m_bar->setMaximumWidth(style.kitBarWidth);
    layout->addWidget(m_bar);
    m_detail = supportingLabel(QString(), this, QStringLiteral("kit-phase"));
    layout->addWidget(m_detail);
    // This has to be asked before `stop` is moved into the button, because a moved-from function
    // no longer tells whether it held a callback. Without a callback the button is disabled.
    const bool stoppable = static_cast<bool>(stop);
    m_stop = new NativeButton(QStringLiteral("Cancel"), NativeButton::Role::Secondary, QStringLiteral("kit-cancel"),
                              std::move(stop), this);
    m_stop->setEnabled(stoppable);
    // It takes the place of the drive's kit actions and of an earlier job's outcome: a job
    // started from one of them from the keyboard leaves the focus on the control that stops it.
    KeptWidgets::standInFor(
        m_stop, {QStringLiteral("usb-primary-*"), QStringLiteral("usb-secondary-*"), QStringLiteral("kit-*")});
    layout->addWidget(natural(m_stop), 0, Qt::AlignLeft);
    // The first draw gives the rows, the bar and the button their state at once, without waiting
    // for the next report.
    draw(job.progress);

    // Every report of this job is drawn here; the panel draws again when the job ends.
    followKitJob(*this, live, job.id, [this](const RecoveryKitOperationProgress &progress) { draw(progress); });
}

void KitJobProgressView::draw(const RecoveryKitOperationProgress &progress)
{
    m_progress = progress;
    const QList<Step> table = steps(m_kind);
    // The rows split around this index. With four steps and a current index of 2, rows 0 and 1
    // show the check, row 2 the spinner and row 3 the empty circle.
    const int current = currentStep(table, progress.phase);
    for (int index = 0; index < m_steps.size(); ++index) {
        const StepRow &step = m_steps.at(index);
        step.row->setAccessibleName(stepAccessibleLabel(table.at(index), index, current));
        step.done->setVisible(index < current);
        step.current->setVisible(index == current);
        step.later->setVisible(index > current);
        step.label->setFont(index == current ? Theme::Font::bodyMedium() : Theme::Font::body());
        // Only steps still to come are dimmed; finished ones keep the full text colour, and the
        // current one stands out by its medium font.
        step.label->setColor(index > current ? Theme::Color::secondaryText : Theme::Color::text);
    }
    const bool bar = showsBar(progress);
    if (bar) {
        // The fraction is read without a test of its own, so `showsBar` may answer true only for a
        // progress that has one.
        const double fraction = *progress.fraction();
        m_bar->setProgress(fraction, 1);
        // Any phase other than copying that shows the bar is announced as verification, so a new
        // phase with a bar needs its own name here.
        m_bar->setAccessibleName(progress.phase == RecoveryKitPhase::Copying ? QStringLiteral("Copying files")
                                                                             : QStringLiteral("Verifying integrity"));
        m_bar->setAccessibleDescription(percentValue(fraction));
    }
    // The bar is shown after its value is set, so it does not appear with the value of an earlier
    // phase. While hidden, it keeps its last value.
    m_bar->setVisible(bar);
    m_detail->setText(progressDetail(progress));
    // A phase without a stop title hides the button and leaves its old title untouched.
    const std::optional<QString> stop = stopTitle(progress.phase);
    if (stop)
        m_stop->setTitle(*stop);
    // This must be read before `setVisible`, which would erase the difference between a button
    // that appears now and one already shown. `isHidden` looks at the button's own state, whereas
    // `isVisible` would also be false under a parent not yet on screen.
    const bool appears = stop && m_stop->isHidden();
    m_stop->setVisible(stop.has_value());
    // Runs only on the change from hidden to shown, so reports that leave the button visible do
    // not repeat it.
    if (appears)
        KeptWidgets::showInPlace(m_stop);
}

} // namespace corbelan

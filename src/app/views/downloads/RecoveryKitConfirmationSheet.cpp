/*
 * Asks whether a recovery kit may be copied to a USB drive and keeps that question in step with
 * the controller. The presenter turns the controller's state into a snapshot, and its draw opens,
 * updates or removes the sheet to match. The sheet stores the request, the blocking reason and the
 * state of its details, and draws itself afresh from these whenever one changes. Answers travel
 * back through the two callbacks, with m_answered shared by the confirm button and reject() so
 * that a confirmed request isn't cancelled as well.
 */
#include "views/downloads/RecoveryKitConfirmationSheet.h"

#include "design/Backdrop.h"
#include "design/BrandMark.h"
#include "design/DesignAccessibility.h"
#include "design/DisclosureButton.h"
#include "design/NativeButton.h"
#include "design/ThemedLabel.h"
#include "models/PreflightModel.h"
#include "views/common/BulletText.h"
#include "views/common/ClearLayout.h"
#include "views/common/PaneLayout.h"
#include "views/common/PreflightWidgets.h"
#include "views/common/ScreenBinding.h"
#include "views/downloads/DownloadsWidgets.h"
#include "views/downloads/RecoveryKitWording.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <utility>

namespace corbelan {

// The backdrop and the padded content widget are made once; m_layout belongs to the content
// widget, and rebuild() empties and refills only that layout. The style is held by reference, so
// it must outlive the sheet.
RecoveryKitConfirmationSheet::RecoveryKitConfirmationSheet(PendingKitCopy request, std::function<void()> confirm,
                                                           std::function<void()> cancel, QWidget *parent,
                                                           std::function<QDateTime()> now, const DownloadsStyle &style)
    : QDialog(parent)
    , m_request(std::move(request))
    , m_confirm(std::move(confirm))
    , m_cancel(std::move(cancel))
    , m_now(std::move(now))
    , m_style(style)
    , m_kept(this)
{
    setObjectName(QStringLiteral("kit-confirm-sheet"));
    setWindowTitle(QStringLiteral("Add Recovery Kit"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(m_style.sheetWidth);
    auto *backdrop = Backdrop::filling(this);
    auto *backdropLayout = new QVBoxLayout(backdrop);
    backdropLayout->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget(backdrop);
    content->setObjectName(QStringLiteral("kit-confirm"));
    const int padding = Theme::Space::xl;
    m_layout = stacked(content, Theme::Space::m, QMargins(padding, padding, padding, padding));
    backdropLayout->addWidget(content);
    rebuild();
}

void RecoveryKitConfirmationSheet::setBlockedReason(const std::optional<QString> &reason)
{
    // The presenter calls both setters on an open sheet at each drawing; an unchanged value must
    // not cost a rebuild.
    if (reason == m_blocked)
        return;
    m_blocked = reason;
    rebuild();
}

void RecoveryKitConfirmationSheet::reject()
{
    // Escape, the close box and "Cancel" all end here; the request is dropped once.
    if (!m_answered) {
        // Set before the callback runs, so a callback that leads back here can't cancel a second
        // time.
        m_answered = true;
        if (m_cancel)
            m_cancel();
    }
    QDialog::reject();
}

void RecoveryKitConfirmationSheet::setRequest(const PendingKitCopy &request)
{
    if (request == m_request)
        return;
    m_request = request;
    rebuild();
}

void RecoveryKitConfirmationSheet::addHeader(QWidget *content)
{
    using namespace RecoveryKitWording;
    QWidget *header = nullptr;
    QHBoxLayout *headerRow = rowIn(header, Theme::Space::m, content);
    auto *brand = new BrandMark(m_style.brandMark, header);
    markDecorative(brand);
    headerRow->addWidget(brand, 0, Qt::AlignTop);
    auto *titles = new QWidget(header);
    QVBoxLayout *titleLayout = stacked(titles, Theme::Space::xs);
    titleLayout->addWidget(
        headingLabel(confirmTitle(m_request), Theme::Font::section(), titles, QStringLiteral("kit-confirm-title")));
    titleLayout->addWidget(textLabel(confirmFolder(m_request, m_now()), Theme::Font::body(), Theme::Color::text, titles,
                                     QStringLiteral("kit-confirm-folder")));
    headerRow->addWidget(titles, 1, Qt::AlignTop);
    m_layout->addWidget(header);
}

// `canAdd` settles only how the button is drawn. The click handler tests the stored state again
// when it runs.
void RecoveryKitConfirmationSheet::addButtons(QWidget *content, bool canAdd)
{
    using namespace RecoveryKitWording;
    QWidget *buttons = nullptr;
    QHBoxLayout *buttonRow = rowIn(buttons, Theme::Space::s, content);
    buttonRow->addStretch(1);
    buttonRow->addWidget(natural(new NativeButton(
        QStringLiteral("Cancel"), NativeButton::Role::Cancel, QStringLiteral("kit-confirm-cancel"),
        [this] { reject(); }, buttons)));
    auto *add = natural(new NativeButton(
        confirmButtonTitle(m_request), NativeButton::Role::Primary, QStringLiteral("kit-confirm-add"),
        [this] {
            if (m_answered || m_blocked || confirmShortfall(m_request))
                return;
            if (m_confirm)
                m_confirm();
            // The confirmation may have found the copy blocked after all: the sheet stays and
            // says why.
            if (m_blocked)
                return;
            // Set only once the copy has gone through unblocked. After a blocked attempt the flag
            // is still false, so "Cancel" still drops the request and the button can be tried
            // again.
            m_answered = true;
            accept();
        },
        buttons));
    // In the test below, `canAdd` comes before the exchange: a sheet first drawn blocked doesn't
    // use up m_focusPlaced, and the first drawing that enables the button gives it the focus.
    add->setEnabled(canAdd);
    // The sheet opens on its confirm button, so Return confirms; later redraws keep the focus
    // where the person put it.
    if (canAdd && !std::exchange(m_focusPlaced, true))
        add->setFocus(Qt::OtherFocusReason);
    buttonRow->addWidget(add);
    m_layout->addWidget(buttons);
}

// Draws the whole sheet from the stored fields. beginRedraw() has to come before the old widgets
// are cleared and endRedraw() after their replacements are laid out, so that the focus can pass
// from one to the other.
void RecoveryKitConfirmationSheet::rebuild()
{
    using namespace RecoveryKitWording;
    m_kept.beginRedraw();
    clearLayout(m_layout);
    QWidget *content = m_layout->parentWidget();

    addHeader(content);

    auto *bullets = new QWidget(content);
    QVBoxLayout *bulletLayout = stacked(bullets, Theme::Space::xs);
    for (const DetailLine &line : confirmBullets(m_request)) {
        auto *bullet = new BulletText(line.text, bullets);
        bullet->textLabel()->setColor(Theme::Color::text);
        bullet->setObjectName(line.id);
        bullet->setAccessibleName(line.text);
        bulletLayout->addWidget(bullet);
    }
    m_layout->addWidget(bullets);
    // Said before the choice, not only in the details: a copy from this request would be refused.
    const std::optional<QString> shortfall = confirmShortfall(m_request);
    // A shortfall follows from the request's own figures and lasts until setRequest() brings
    // others, while m_blocked comes from outside and may pass by itself. Both can show at once,
    // and either one disables the button.
    if (shortfall)
        m_layout->addWidget(
            makeFactLabel(Fact(*shortfall, false, QStringLiteral("kit-confirm-space"), Tone::Caution), content));

    auto *disclosure =
        new DisclosureButton(QStringLiteral("Details"), m_details, QStringLiteral("kit-confirm-details"), content);
    // The disclosure button is itself replaced by the rebuild, so its state has to live in
    // m_details.
    connect(disclosure, &DisclosureButton::toggled, this, [this](bool expanded) {
        m_details = expanded;
        rebuild();
    });
    m_layout->addWidget(disclosure, 0, Qt::AlignLeft);
    if (m_details) {
        auto *details = new QWidget(content);
        details->setObjectName(QStringLiteral("kit-confirm-details-content"));
        QVBoxLayout *detailLayout = stacked(details, Theme::Space::xxs);
        for (const QString &line : confirmDetails(m_request))
            detailLayout->addWidget(supportingLabel(line, details));
        m_layout->addWidget(details);
    }
    if (m_blocked)
        m_layout->addWidget(makeFactLabel(Fact(*m_blocked, true, QStringLiteral("kit-confirm-blocked")), content));

    addButtons(content, !m_blocked && !shortfall);
    showLaidOut(m_layout);
    // The width is fixed, so this fits the height to the lines just drawn, for instance after the
    // details open or close.
    adjustSize();
    m_kept.endRedraw();
}

KitConfirmationPresenter::KitConfirmationPresenter(PreflightModel &preflight, QWidget *window,
                                                   std::function<std::optional<PatcherDownloadOffer>()> offer,
                                                   QObject *parent)
    : QObject(parent)
    , m_preflight(preflight)
    , m_window(window)
    , m_offer(std::move(offer))
    , m_binding(new ScreenBinding(this))
{
    // The pending copy and the kit job, and the USB check that blocks the copy.
    m_binding->follow(m_preflight, &PreflightModel::kitJobsChanged)
        .follow(m_preflight, &PreflightModel::connectedUSBChanged);
    m_binding->draw<Snapshot>([this] { return snapshot(); }, [this](const Snapshot &next) { draw(next); });
    // Draws without waiting for a signal, so a request already pending at this point gets its
    // sheet.
    m_binding->redraw();
}

KitConfirmationPresenter::~KitConfirmationPresenter()
{
    // The sheet's parent is the window, not the presenter, and its callbacks capture the
    // presenter, so it must not outlive it. If the window has already deleted the sheet, the
    // pointer is null and this does nothing.
    delete m_sheet.data();
}

// A running kit job is named first when a USB check runs too.
std::optional<QString> KitConfirmationPresenter::blockedReason(bool verifyingUSB, bool savingKit)
{
    if (savingKit)
        return QStringLiteral("Tessary is working on a recovery kit. Add this one once that has finished.");
    if (verifyingUSB)
        return QStringLiteral("Tessary is checking the connected USB drives. Add the kit once the check has finished.");
    return std::nullopt;
}

KitConfirmationPresenter::Snapshot KitConfirmationPresenter::snapshot() const
{
    return Snapshot{m_preflight.pendingKitCopy(),
                    blockedReason(m_preflight.verifyingRecoveryUSB(), m_preflight.savingKit())};
}

// A request with the same id updates the open sheet, which keeps its details and focus; another id
// replaces the sheet, and no request closes it.
void KitConfirmationPresenter::draw(const Snapshot &snapshot)
{
    const std::optional<PendingKitCopy> &pending = snapshot.pending;
    if (m_sheet && (!pending || pending->id != m_sheet->request().id)) {
        RecoveryKitConfirmationSheet *old = m_sheet;
        m_sheet.clear();
        // Hidden rather than rejected: reject() would run the cancel callback and could dismiss
        // the newer request that replaced this one. The deletion is deferred because a drawing can
        // start inside the sheet's own click handler.
        old->hide();
        old->deleteLater();
    }
    if (!pending)
        return;
    if (!m_sheet) {
        m_sheet = new RecoveryKitConfirmationSheet(
            *pending,
            [this] {
                // A USB check or kit job that began since the last drawing would make the
                // controller drop the copy: draw the reason at once instead.
                if (blockedReason(m_preflight.verifyingRecoveryUSB(), m_preflight.savingKit())) {
                    // This drawing hands the reason to the sheet, and the click handler then finds
                    // m_blocked set and leaves the sheet open.
                    m_binding->redraw();
                    return;
                }
                // The request is taken from the sheet, since setRequest() may have replaced the
                // one it was made with.
                if (m_sheet)
                    m_preflight.confirmKitCopy(m_sheet->request(), m_offer ? m_offer() : std::nullopt);
            },
            [this] { m_preflight.dismissPendingKitCopy(); }, m_window);
        // Set before opening, so a blocked sheet appears with its button already disabled.
        m_sheet->setBlockedReason(snapshot.blocked);
        // open() returns at once; the answer arrives later through the callbacks.
        m_sheet->open();
        return;
    }
    m_sheet->setRequest(*pending);
    m_sheet->setBlockedReason(snapshot.blocked);
}

} // namespace corbelan

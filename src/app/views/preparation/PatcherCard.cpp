/*
 * Shows where the download of a patcher package stands and what to say when there is no package.
 * downloadLines turns the state into texts without touching widgets, and downloadState lays them
 * out. While bytes arrive, followOfferTransfer runs downloadLines again on each reported state and
 * writes the result into the existing bar and labels. The two functions for a missing package ask
 * the assessment the same question, so reason and note agree.
 */
#include "views/preparation/PatcherCard.h"

#include "design/ExternalLink.h"
#include "design/LinkButton.h"
#include "design/Theme.h"
#include "models/PreflightModel.h"
#include "views/common/FollowWork.h"
#include "views/common/Formats.h"
#include "views/common/PatcherReleaseNote.h"

#include <QFileInfo>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace corbelan::PatcherCard {

namespace {

using Phase = PatcherDownloader::State::Phase;

// Each status line built here carries this id, whatever the phase, so the line keeps its identity
// when the text changes.
const QString kStatusId = QStringLiteral("patcher-status");
// The bar never grows wider than this, so the line under it stays readable.
constexpr int kProgressMaximumWidth = 360;

// Describes the offer while no transfer of it is in progress. The record is not compared with the
// offer, so the caller must pass the one that belongs to it.
Lines restingLines(const PatcherDownloadOffer &offer, const std::optional<PatcherDownloadRecord> &saved,
                   const QDateTime &now)
{
    Lines lines;
    if (!saved) {
        lines.facts << Fact(
            QStringLiteral("About ") + Formats::bytes(offer.size)
                + QStringLiteral(" from Dortania’s GitHub. Tessary checks the size, SHA-256 and "
                                 "Dortania’s signature before saving it, and never installs it for you."),
            true, kStatusId);
        return lines;
    }
    // Only the last part of the path is shown: /a/b/file.pkg reads file.pkg.
    const QString file = QFileInfo(QUrl::fromLocalFile(saved->path).toLocalFile()).fileName();
    lines.facts << Fact(QStringLiteral("Downloaded and verified ") + Formats::dateTime(saved->verifiedAt, now)
                            + QStringLiteral(": ") + file + QStringLiteral(". SHA-256 and Dortania’s signature match."),
                        false, kStatusId);
    return lines;
}

// Draws each step of the transfer into the bar and the lines already shown. A new phase changes
// what the lines say and which controls show: the screen draws that.
void followOfferTransfer(QWidget &column, PreflightModel &live, const PatcherDownloadOffer &offer,
                         DeterminateProgress &bar, const QList<QLabel *> &facts)
{
    // The callback keeps a copy of the offer but plain pointers to the bar and labels. These are
    // children of the column, so it must not run after the column is gone.
    followTransfer(column, live, offer.version, [offer, bar = &bar, facts](const PatcherDownloader::State &download) {
        // Passing the offer's own version makes the state count as this offer's. The saved record
        // can be left out because the downloading lines don't use it.
        const Lines next = downloadLines(offer, std::nullopt, download, offer.version);
        // Only the downloading phase yields progress, so any other phase leaves the widgets as
        // last drawn. The size check keeps the index below within both lists.
        if (!next.progress || next.facts.size() != facts.size())
            return;
        bar->setProgress(next.progress->value, next.progress->total);
        bar->setAccessibleDescription(next.progress->spoken);
        for (qsizetype index = 0; index < facts.size(); ++index)
            facts.at(index)->setText(next.facts.at(index).text);
    });
}

} // namespace

Lines downloadLines(const PatcherDownloadOffer &offer, const std::optional<PatcherDownloadRecord> &saved,
                    const PatcherDownloader::State &download, const std::optional<QString> &downloadVersion,
                    const QDateTime &now)
{
    // A transfer of another version is ignored here: while 2.0 downloads, an offer of 2.1 still
    // shows its resting lines.
    const bool counts = downloadVersion && *downloadVersion == offer.version;
    if (!counts)
        return restingLines(offer, saved, now);
    Lines lines;
    switch (download.phase) {
    case Phase::Downloading: {
        // An expected size below 1 becomes 1, which avoids a division by zero. For 199 of 200
        // bytes the share is 99.5 and reads 99 percent, so rounding never announces 100 early.
        const qint64 total = download.expected >= 1 ? download.expected : 1;
        // Truncated toward zero; a count beyond the total reads above 100.
        const auto percent = static_cast<qint64>(std::trunc(double(download.received) / double(total) * 100.0));
        lines.progress =
            Progress{double(download.received), double(total), QString::number(percent) + QStringLiteral(" percent")};
        lines.facts << Fact(QStringLiteral("Downloading ") + Formats::bytes(download.received) + QStringLiteral(" of ")
                                + Formats::bytes(download.expected) + QStringLiteral(" from Dortania’s GitHub…"),
                            true, kStatusId);
        return lines;
    }
    case Phase::Verifying:
        lines.facts << Fact(QStringLiteral("Checking size, SHA-256 and Dortania’s signature…"), false, kStatusId);
        return lines;
    case Phase::Failed:
        lines.facts << Fact(download.message, false, kStatusId);
        // Failure is the one phase that sets this, and downloadState then adds a link to the
        // release page under the message.
        lines.releasePageLink = true;
        return lines;
    case Phase::Cancelled:
        lines.facts << Fact(QStringLiteral("Download cancelled. Nothing was saved."), true, kStatusId);
        return lines;
    // Neither phase has a text of its own. After a finished download the saved record, if passed,
    // supplies the verified line; without it the offer is described again.
    case Phase::Idle:
    case Phase::Finished:
        break;
    }
    return restingLines(offer, saved, now);
}

// Stacks the bar, the lines and the release link in one column. The model is used only when there
// is a bar, so a column built in another phase does not follow a transfer that starts later.
QWidget *downloadState(const PatcherDownloadOffer &offer, const std::optional<PatcherDownloadRecord> &saved,
                       const PatcherDownloader::State &download, const std::optional<QString> &downloadVersion,
                       PreflightModel &live, QWidget *parent)
{
    const Lines lines = downloadLines(offer, saved, download, downloadVersion);
    auto *column = new QWidget(parent);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::Space::xs);
    DeterminateProgress *bar = nullptr;
    if (lines.progress) {
        bar = new DeterminateProgress(lines.progress->value, lines.progress->total, column);
        bar->setObjectName(QStringLiteral("patcher-progress"));
        bar->setMaximumWidth(kProgressMaximumWidth);
        bar->setAccessibleName(QStringLiteral("Downloading OpenCore Legacy Patcher"));
        bar->setAccessibleDescription(lines.progress->spoken);
        layout->addWidget(bar);
    }
    QList<QLabel *> facts;
    for (const Fact &fact : lines.facts) {
        QLabel *label = makeFactLabel(fact, column);
        facts << label;
        layout->addWidget(label);
    }
    if (lines.releasePageLink) {
        // Copied so that the link's callback does not depend on the caller's offer.
        const QString page = offer.releasePage;
        layout->addWidget(new LinkButton(
                              QStringLiteral("Official release page"), LinkButton::Kind::External,
                              QStringLiteral("patcher-release-page"), [page] { ExternalLink::open(page); }, column),
                          0, Qt::AlignLeft);
    }
    // Comes after the loop because the callback takes its own copy of the label list, which has to
    // be complete by then.
    if (bar)
        followOfferTransfer(*column, live, offer, *bar, facts);
    return column;
}

QString noPackageReason(const CompatibilityAssessment &assessment)
{
    if (assessment.patcherPackageUnreviewed())
        return QString::fromUtf8(kNoReviewedPatcherPackage);
    return QStringLiteral("No reviewed official OCLP download is available for this destination. Check compatibility "
                          "before proceeding.");
}

// The link id and the open function matter only for an unreviewed package; otherwise the line
// becomes a plain label and both go unused.
QWidget *noPackageNote(const CompatibilityAssessment &assessment, const Fact &line, const QString &linkId,
                       std::function<void(const QString &)> open, QWidget *parent)
{
    if (assessment.patcherPackageUnreviewed())
        return patcherReleaseNote(line, linkId, std::move(open), parent);
    return makeFactLabel(line, parent);
}

} // namespace corbelan::PatcherCard

/*
 * Follows a fetch by the keywords in the tool's output: each line is lower-cased, matched against
 * groups of words, and may move the phase or the percentage. The phase carries over between calls,
 * because the words for requesting and preparing count or not depending on how far the run has
 * come.
 */
#include "media/AppleInstallerDownloadStatus.h"

#include "media/AppleInstallerFetchPolicy.h"
#include "process/ToolOutputText.h"

#include <QStringList>

namespace corbelan {

const EnumTable<AppleInstallerDownloadStatus::Phase> &appleInstallerPhaseTable()
{
    using Phase = AppleInstallerDownloadStatus::Phase;
    static const EnumTable<Phase> table{
        {Phase::Connecting, "connecting"},   {Phase::Requesting, "requesting"}, {Phase::Preparing, "preparing"},
        {Phase::Downloading, "downloading"}, {Phase::Processing, "processing"}, {Phase::Verifying, "verifying"},
    };
    return table;
}

QString AppleInstallerDownloadStatus::titleOf(Phase phase)
{
    switch (phase) {
    case Phase::Connecting:
        return QStringLiteral("Connecting to Apple…");
    case Phase::Requesting:
        return QStringLiteral("Requesting installer…");
    case Phase::Preparing:
        return QStringLiteral("Preparing download…");
    case Phase::Downloading:
        return QStringLiteral("Downloading from Apple…");
    case Phase::Processing:
        return QStringLiteral("Assembling macOS installer…");
    case Phase::Verifying:
        return QStringLiteral("Verifying macOS installer…");
    }
    return {};
}

void AppleInstallerDownloadStatus::receive(const QString &text)
{
    QString unified = text;
    // Progress redrawn in place ends in a carriage return, so two updates can arrive as one text;
    // split, they are handled in turn and the later one wins. The empty part that a CR LF pair
    // would leave is skipped.
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = unified.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const std::optional<int> linePercent = AppleInstallerFetchPolicy::percent(line);
        const QString lowered = line.toLower();
        // The first rule whose words occur decides; the order matters ("downloading … extracting"
        // is assembly, not download).
        if (containsAny(lowered, {"install finished", "download finished", "extracting", "assembling"})) {
            phase = Phase::Processing;
            percent.reset();
        } else if (containsAny(lowered, {"downloading", "installing:"})) {
            // A full download means assembly comes next. 99.9% is truncated to 99 and still counts
            // as downloading.
            if (linePercent == 100) {
                phase = Phase::Processing;
                percent.reset();
            } else {
                phase = Phase::Downloading;
                // A line without a number clears the old percentage instead of leaving it
                // standing.
                percent = linePercent;
            }
        } else if (containsAny(lowered, {"scanning", "finding", "requesting"})) {
            // These words move the phase from its starting point alone; later they change nothing.
            if (phase == Phase::Connecting)
                phase = Phase::Requesting;
        } else if (containsAny(lowered, {"preparing"})) {
            // A late "preparing" must not throw a running download or assembly back, nor wipe its
            // percentage.
            if (phase != Phase::Downloading && phase != Phase::Processing) {
                phase = Phase::Preparing;
                percent.reset();
            }
        }
    }
}

} // namespace corbelan

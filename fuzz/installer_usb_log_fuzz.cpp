#include "Finding.h"

#include "media/InstallerUSBParser.h"
#include "media/InstallerUSBResult.h"
#include "media/InstallerUSBSession.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace corbelan;
using namespace corbelan::fuzz;

namespace {

// What any log must give: a percent only in a phase that counts one, within 0 to 100; never a
// phase the log cannot announce; a volume only from the finishing line, on one line of the log.
void checkProgress(const QString &log)
{
    const InstallerUSBProgress progress = InstallerUSBParser::progress(log);
    if (progress.percent && (*progress.percent < 0 || *progress.percent > 100))
        fault("a percent outside 0 to 100", log);
    if (progress.percent
        && (progress.phase == InstallerUSBPhase::Preparing || progress.phase == InstallerUSBPhase::Done))
        fault("a percent in a phase without one", log);
    if (progress.phase == InstallerUSBPhase::Authorizing
        || progress.reportedPhases.contains(InstallerUSBPhase::Authorizing)
        || progress.reportedPhases.contains(InstallerUSBPhase::Done))
        fault("a phase no log line announces", log);
    if (progress.finished != log.toLower().contains(QStringLiteral("install media now available")))
        fault("finished without Apple's sentence, or the sentence missed", log);
    if (progress.mountedAt
        && (!progress.finished || progress.mountedAt->contains(u'\n') || progress.mountedAt->contains(u'\r')
            || progress.mountedAt->size() >= log.size()))
        fault("a volume that is not part of the finishing line", log);
    // Carriage returns (the tool's progress redraws) end lines as line feeds do.
    QString unixLog = log;
    unixLog.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (InstallerUSBParser::progress(unixLog) != progress)
        fault("CR LF and LF line ends read differently", log);
}

// The script's status file with the log: an ending is one of the known kinds, and a failure
// sentence taken from the log is one of its lines.
void checkOutcome(const QString &status, const QString &log)
{
    const std::optional<InstallerUSBResult> outcome = InstallerUSBSession::outcomeFromStatus(status, log);
    const QString last = InstallerUSBSession::lastLogLine(log);
    if (last.isEmpty() || (last != InstallerUSBSession::kToolError && !log.contains(last)) || last.contains(u'\n')
        || last.contains(u'\r'))
        fault("the last log line is not a line of the log", log);
    if (!outcome)
        return;
    if (outcome->kind == InstallerUSBResult::Kind::Created
        && outcome->mountedAt != InstallerUSBParser::progress(log).mountedAt)
        fault("a created USB names another volume than the log", log);
    if (outcome->kind == InstallerUSBResult::Kind::Refused && outcome->text.isEmpty())
        fault("a refusal without its reason", status);
    if (outcome->kind != InstallerUSBResult::Kind::Created && outcome->kind != InstallerUSBResult::Kind::Refused
        && outcome->kind != InstallerUSBResult::Kind::Failed && outcome->kind != InstallerUSBResult::Kind::Stopped)
        fault("an ending the status file cannot give", status);
    (void)InstallerUSBSession::wrapperPID(status);
}

} // namespace

// The log of the installer-USB script and of Apple's createinstallmedia; before the first NUL
// byte, when there is one, the script's status file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const qsizetype split = bytes.indexOf('\0');
    const QString status = split < 0 ? QString() : QString::fromUtf8(bytes.left(split));
    const QString log = QString::fromUtf8(split < 0 ? bytes : bytes.mid(split + 1));
    checkProgress(log);
    checkOutcome(status, log);
    return 0;
}

#include "media/PkgutilSignatureChecker.h"

#include "process/ToolRunning.h"

#include <QRegularExpression>

namespace corbelan {
namespace {

constexpr double kTimeoutSeconds = 60;

// Every newline the report may use: LF, CR, CRLF, VT, FF, NEL, LS and PS.
QStringList reportLines(const QString &report)
{
    static const QRegularExpression breaks(
        QStringLiteral("\\r\\n|[\\n\\r\\x{000B}\\x{000C}\\x{0085}\\x{2028}\\x{2029}]"));
    QStringList lines;
    for (const QString &line : report.split(breaks, Qt::SkipEmptyParts)) {
        qsizetype start = 0;
        qsizetype end = line.size();
        while (start < end && (line.at(start) == QLatin1Char(' ') || line.at(start) == QLatin1Char('\t')))
            ++start;
        while (end > start && (line.at(end - 1) == QLatin1Char(' ') || line.at(end - 1) == QLatin1Char('\t')))
            --end;
        lines.append(line.mid(start, end - start));
    }
    return lines;
}

bool anyLineStartsWith(const QStringList &lines, const QString &prefix)
{
    return std::any_of(lines.begin(), lines.end(), [&](const QString &line) { return line.startsWith(prefix); });
}

} // namespace

PkgutilSignatureChecker::PkgutilSignatureChecker(const ToolRunning &runner)
    : m_runner(runner)
{
}

PackageSignatureReport PkgutilSignatureChecker::check(const QString &packagePath, const QString &team) const
{
    const CommandResult result = m_runner.run(QStringLiteral("/usr/sbin/pkgutil"),
                                              {QStringLiteral("--check-signature"), packagePath}, kTimeoutSeconds);
    return interpret(QString::fromUtf8(result.output), result.status, team);
}

PackageSignatureReport PkgutilSignatureChecker::interpret(const QString &report, qint32 status, const QString &team)
{
    using Check = PackageVerification::Check;
    const QStringList lines = reportLines(report);
    PackageSignatureReport result;
    const QString certificatePrefix = QStringLiteral("1. ");
    for (const QString &line : lines) {
        if (line.startsWith(certificatePrefix)) {
            result.signer = line.mid(certificatePrefix.size());
            break;
        }
    }
    const bool statusLine = anyLineStartsWith(
        lines, QStringLiteral("Status: signed by a developer certificate issued by Apple for distribution"));
    if (!result.signer) {
        result.signature = status == 0 ? Check::Failed : Check::Unavailable;
    } else if (result.signer->startsWith(QStringLiteral("Developer ID Installer:"))
               && result.signer->endsWith(QStringLiteral("(") + team + QStringLiteral(")")) && status == 0
               && statusLine) {
        result.signature = Check::Passed;
    } else {
        result.signature = Check::Failed;
    }
    result.notarization = anyLineStartsWith(lines, QStringLiteral("Notarization: trusted by the Apple notary service"))
                              ? Check::Passed
                              : Check::Unavailable;
    return result;
}

} // namespace corbelan

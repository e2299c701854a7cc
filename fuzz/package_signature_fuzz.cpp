/*
 * Splits the input into an exit status and a report, has PkgutilSignatureChecker interpret them,
 * and compares the answer with facts taken straight from the report. It then interprets altered
 * copies of the report, with the same status and team, and demands an equal answer. The first
 * group of checks works in one direction: it limits what a good answer may rest on, but does not
 * demand one for any report.
 */
#include "Finding.h"

#include "media/PackageSignatureChecking.h"
#include "media/PkgutilSignatureChecker.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace corbelan;
using namespace corbelan::fuzz;

namespace {

using Check = PackageVerification::Check;

// Used for interpreting, for the expected end of the signer and for the appended certificate, so
// these agree.
const QString kTeam = QStringLiteral("S74BDJXQMD");

// Looks beyond line feed and carriage return to the vertical tab, form feed, next line and the two
// Unicode separators. Each fits in one UTF-16 unit, so comparing single units is enough.
bool hasLineBreak(const QString &text)
{
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        if (code == u'\n' || code == u'\r' || code == 0x0B || code == 0x0C || code == 0x85 || code == 0x2028
            || code == 0x2029)
            return true;
    }
    return false;
}

void check(const QString &report, qint32 status)
{
    const PackageSignatureReport result = PkgutilSignatureChecker::interpret(report, status, kTeam);
    // The test for a missing signer comes before the tests that dereference it, and the order must
    // stay so.
    if (result.signature == Check::Passed
        && (status != 0 || !result.signer || !result.signer->startsWith(QStringLiteral("Developer ID Installer:"))
            || !result.signer->endsWith(QStringLiteral("(") + kTeam + QStringLiteral(")"))
            || !report.contains(
                QStringLiteral("Status: signed by a developer certificate issued by Apple for distribution"))))
        fault("a signature passed without everything a pass needs", report);
    if (result.signature == Check::Unavailable && status == 0)
        fault("a finished check answered unavailable", report);
    // The signer must follow "1. " directly in the report, which also makes it shorter than the
    // report: in "1. Abc" it is 3 of 6 characters.
    if (result.signer
        && (hasLineBreak(*result.signer) || !report.contains(QStringLiteral("1. ") + *result.signer)
            || result.signer->size() >= report.size()))
        fault("a signer that is not the rest of a certificate line", report);
    // Failed is refused whatever the report says.
    if (result.notarization == Check::Failed
        || (result.notarization == Check::Passed
            && !report.contains(QStringLiteral("Notarization: trusted by the Apple notary service"))))
        fault("a notarization the report does not state", report);

    // The tool's line ends do not matter.
    QString windowsLines = report;
    // "A\nB" becomes "A\r\nB". The whole result is compared, so a carriage return left on the
    // signer would show as a difference.
    windowsLines.replace(u'\n', QStringLiteral("\r\n"));
    QString separatedLines = report;
    separatedLines.replace(u'\n', QChar(0x2028));
    if (PkgutilSignatureChecker::interpret(windowsLines, status, kTeam) != result
        || PkgutilSignatureChecker::interpret(separatedLines, status, kTeam) != result)
        fault("the same report with other line ends reads differently", report);
    // Only the first certificate counts: a later one naming the team changes nothing.
    if (result.signer) {
        // The leading line feed closes an unfinished last line, so the added certificate stands on
        // a line of its own. This runs only when a signer was found; otherwise the added
        // certificate could be the first one.
        const QString appended =
            report + QStringLiteral("\n    1. Developer ID Installer: Someone Else (") + kTeam + QStringLiteral(")\n");
        if (PkgutilSignatureChecker::interpret(appended, status, kTeam) != result)
            fault("a certificate after the first one changed the outcome", report);
    }
}

} // namespace

// What "pkgutil --check-signature" printed; the first byte stands for its exit status (0 when even).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Without a first byte there is no status to read, and size - 1 below would wrap around.
    if (size == 0)
        return 0;
    // A byte of 4 gives status 0 and a byte of 7 gives 7, so a failing status is an odd number
    // from 1 to 255.
    const qint32 status = data[0] % 2 == 0 ? 0 : data[0];
    const QString report =
        QString::fromUtf8(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    check(report, status);
    return 0;
}

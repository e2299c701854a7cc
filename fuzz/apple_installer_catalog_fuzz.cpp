/*
 * Decodes arbitrary bytes as UTF-8, hands the text to the full-installer parser and aborts with
 * the text at the first broken rule. The whole text is parsed first, and its records are checked
 * for number, size, field shape and JSON round trip. That same list is then the reference for a
 * second parse of the text in two parts.
 */
#include "Finding.h"
#include "RoundTrip.h"

#include "media/AppleFullInstaller.h"
#include "media/InstallerAndPatcherScanner.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace corbelan;
using namespace corbelan::fuzz;

namespace {

constexpr qsizetype kMaximumLines = 200;
// 2^53 - 1; times 1024 this is 2^63 - 1024, so a size in bytes at the limit still fits a qint64.
constexpr qint64 kLargestKiB = 9'007'199'254'740'991;

bool isLineBreak(QChar character)
{
    const char16_t code = character.unicode();
    return code == u'\n' || code == u'\r' || code == 0x0B || code == 0x0C || code == 0x85 || code == 0x2028
           || code == 0x2029;
}

// Counts characters, so CR LF adds two and the result can exceed the real number of line ends.
qsizetype lineBreaks(const QString &text)
{
    return std::count_if(text.cbegin(), text.cend(), isLineBreak);
}

// A value lies within one field of one line.
bool isFieldValue(const QString &value)
{
    // An empty value passes.
    return !std::any_of(value.cbegin(), value.cend(), isLineBreak) && !value.contains(QStringLiteral(", "))
           && !value.contains(QStringLiteral(": ")) && !value.startsWith(u' ') && !value.endsWith(u' ')
           && !value.startsWith(u'\t') && !value.endsWith(u'\t');
}

void check(const QString &text)
{
    const QList<AppleFullInstaller> installers = InstallerAndPatcherScanner::parseFullInstallers(text);
    if (installers.size() > kMaximumLines || installers.size() > text.count(QStringLiteral("Title:")))
        fault("more installers than offer lines", text);
    for (const AppleFullInstaller &installer : installers) {
        if (installer.sizeBytes < 1024 || installer.sizeBytes % 1024 != 0 || installer.sizeBytes / 1024 > kLargestKiB)
            fault("a size that is not a whole number of KiB within range", text);
        if (!isFieldValue(installer.title) || !isFieldValue(installer.version) || !isFieldValue(installer.build))
            fault("a value that spans fields or lines", text);
        expectRoundTrip(installer, "AppleFullInstaller",
                        [](const QJsonObject &o) { return appleFullInstallerFromJson(JsonReader(o)); });
    }
    // The catalog parses the tool's output one line at a time as it arrives: within the line
    // limit, reading a text in two parts finds what reading it whole does.
    const qsizetype newline = text.indexOf(u'\n');
    // Each parse call gets a fresh line limit, so on a longer text the two parts could find offers
    // the whole parse cuts off. 198 breaks make at most 199 lines and are compared; 199 are
    // skipped.
    if (newline < 0 || lineBreaks(text) >= kMaximumLines - 1)
        return;
    const QList<AppleFullInstaller> parts = InstallerAndPatcherScanner::parseFullInstallers(text.left(newline))
                                            + InstallerAndPatcherScanner::parseFullInstallers(text.mid(newline + 1));
    if (parts != installers)
        fault("the text read in two parts finds other installers", text);
}

} // namespace

// The output of "softwareupdate --list-full-installers", Apple's catalog of full installers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    check(QString::fromUtf8(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size))));
    return 0;
}

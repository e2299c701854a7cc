/*
 * Holds the checks made before a fetch and the reading of what the tool prints during and after
 * it. `arguments()` goes through `allowedVersion()`, so a version that is malformed or not listed
 * never reaches the command line. `percent()` and `humanFailure()` work on raw tool text: one
 * finds the latest number, the other picks a sentence by keywords.
 */
#include "media/AppleInstallerFetchPolicy.h"

#include "foundation/TextValidation.h"
#include "process/ToolOutputText.h"

#include <QRegularExpression>

#include <limits>

#include <sys/statvfs.h>

namespace corbelan {
namespace {

constexpr qint64 kAssemblyReserveBytes = 2'000'000'000;
constexpr qsizetype kPercentWindow = 2000;

} // namespace

qint64 AppleInstallerFetchPolicy::requiredFreeBytes(qint64 installerSize)
{
    // A 13,000,000,000 byte installer needs 28,000,000,000 bytes free.
    return installerSize * 2 + kAssemblyReserveBytes;
}

std::optional<qint64> AppleInstallerFetchPolicy::availableForDownload(const QString &path)
{
    // The system's struct and function share one name, so the `struct` keyword is needed here to
    // mean the type.
    struct statvfs volume
    {
    };
    if (::statvfs(path.toLocal8Bit().constData(), &volume) != 0)
        return std::nullopt;
    // Both factors are widened before multiplying, since the system's types may be 32 bits wide:
    // 50,000,000 blocks of 4,096 bytes make 204,800,000,000, far beyond 32 bits.
    const unsigned long long bytes =
        static_cast<unsigned long long>(volume.f_bavail) * static_cast<unsigned long long>(volume.f_frsize);
    // A product too large for the signed result is capped, so it cannot turn negative and read as
    // no space.
    if (bytes > static_cast<unsigned long long>(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(bytes);
}

bool AppleInstallerFetchPolicy::allowedVersion(const QString &version, const QList<AppleFullInstaller> &available)
{
    // One or two further parts are required: "15.1" and "10.15.7" pass, "15" does not.
    static const QRegularExpression pattern = wholeTextPattern(QStringLiteral("[0-9]{1,2}(\\.[0-9]{1,3}){1,2}"));
    if (!matchesWhole(pattern, version))
        return false;
    for (const AppleFullInstaller &installer : available) {
        // Versions are compared as text, so "15.1" does not match a listed "15.1.0". An entry
        // without a positive size does not count.
        if (installer.version == version && installer.sizeBytes > 0)
            return true;
    }
    return false;
}

std::optional<QStringList> AppleInstallerFetchPolicy::arguments(const QString &version,
                                                                const QList<AppleFullInstaller> &available)
{
    if (!allowedVersion(version, available))
        return std::nullopt;
    return QStringList{QStringLiteral("--fetch-full-installer"), QStringLiteral("--full-installer-version"), version};
}

std::optional<int> AppleInstallerFetchPolicy::percent(const QString &text)
{
    // The number must start the text or follow a non-digit, so "1234%" is not misread as 234.
    static const QRegularExpression pattern(QStringLiteral("(?:^|[^0-9])([0-9]{1,3}(?:\\.[0-9]+)?)\\s*%"));
    const QString window = text.right(kPercentWindow);
    QString last;
    auto matches = pattern.globalMatch(window);
    // Later matches overwrite earlier ones: "10% 35%" ends with 35.
    while (matches.hasNext())
        last = matches.next().captured(1);
    if (last.isEmpty())
        return std::nullopt;
    bool parsed = false;
    const double value = last.toDouble(&parsed);
    // Three digits allow up to 999, so a last match such as "250%" is refused here; an earlier
    // valid one is not used instead.
    if (!parsed || value < 0 || value > 100)
        return std::nullopt;
    // Truncating rather than rounding keeps 99.9 at 99, so the status does not take the download
    // for finished too early.
    return static_cast<int>(value);
}

QString AppleInstallerFetchPolicy::alternative()
{
    return QStringLiteral(
        "For unsupported Intel destinations, in OpenCore Legacy Patcher choose Create macOS Installer → Download "
        "macOS installer to obtain Apple's installer. For another Mac, select its model in OCLP Settings first. "
        "Only use a version supported by the reviewed OCLP release. Then rescan local installers in Tessary.");
}

QString AppleInstallerFetchPolicy::humanFailure(const QString &output)
{
    const QString lowered = output.toLower();
    // The groups are tried in order and the first hit decides: output with both "not available"
    // and "network" gets this sentence.
    if (containsAny(lowered, {"not found", "not available", "not supported", "incompatible", "compatible"}))
        return QStringLiteral(
            "Apple couldn't supply this installer to the preparation Mac. A catalog listing does not guarantee this "
            "host is eligible. Check Again, or use OCLP's Download macOS installer option for an unsupported Intel "
            "Mac.");
    if (containsAny(lowered, {"not enough", "insufficient", "no space left"}))
        return QStringLiteral("This Mac needs more free space for Apple's download and temporary assembly files. "
                              "Free space, then retry.");
    if (containsAny(lowered, {"network", "internet", "connection", "timed out"}))
        return QStringLiteral("Apple's download lost its connection. Check your internet connection, then retry. "
                              "Apple may retain partial files.");
    return QStringLiteral("Apple couldn't finish the download. No installer was verified. Check Applications, then "
                          "retry or use the official installer options.");
}

} // namespace corbelan

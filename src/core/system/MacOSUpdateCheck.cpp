#include "system/MacOSUpdateCheck.h"

#include "foundation/TextValidation.h"
#include "process/ToolOutputText.h"
#include "process/ToolRunning.h"
#include "system/VersionOrder.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace corbelan {
namespace {

constexpr qint64 kMaximumKiB = 9'007'199'254'740'990;

QString trimmedCommasAndSpaces(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto trimmable = [](QChar character) { return character == u',' || character == u' ' || character == u'\t'; };
    while (begin < end && trimmable(text.at(begin)))
        ++begin;
    while (end > begin && trimmable(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QHash<QString, QString> offerFields(const QString &line)
{
    QHash<QString, QString> fields;
    for (const QString &piece : line.split(QStringLiteral(", "))) {
        const QStringList parts = piece.split(QStringLiteral(": "));
        if (parts.size() != 2)
            continue;
        fields.insert(trimmedSpacesAndTabs(parts.at(0)), trimmedCommasAndSpaces(parts.at(1)));
    }
    return fields;
}

std::optional<QString> buildFromLabel(const std::optional<QString> &label)
{
    static const QRegularExpression build(QStringLiteral("[0-9]{2}[A-Z][0-9]{1,5}[a-z]?"));
    if (!label)
        return std::nullopt;
    const qsizetype dash = label->lastIndexOf(u'-');
    if (dash < 0)
        return std::nullopt;
    const QString candidate = label->mid(dash + 1);
    if (!matchesWhole(build, candidate))
        return std::nullopt;
    return candidate;
}

std::optional<qint64> sizeFromField(const std::optional<QString> &size)
{
    if (!size || !size->endsWith(QStringLiteral("KiB")))
        return std::nullopt;
    const auto kibibytes = decimalWholeNumber(size->chopped(3));
    if (!kibibytes || *kibibytes < 1 || *kibibytes > kMaximumKiB)
        return std::nullopt;
    return *kibibytes * 1024;
}

std::optional<AvailableMacOSUpdate> offerFrom(const QString &line, const std::optional<QString> &label)
{
    static const QRegularExpression versionPattern(QStringLiteral("[0-9]{1,3}(\\.[0-9]{1,3}){0,3}( \\([a-z]\\))?"));
    const QHash<QString, QString> fields = offerFields(line);
    const auto field = [&fields](const char *key) -> std::optional<QString> {
        const auto found = fields.constFind(QString::fromLatin1(key));
        if (found == fields.constEnd())
            return std::nullopt;
        return *found;
    };
    const auto title = field("Title");
    const auto version = field("Version");
    if (!title || !version || title->isEmpty()
        || userPerceivedLength(*title) > MacOSUpdateCheck::kMaximumTitleCharacters
        || !matchesWhole(versionPattern, *version))
        return std::nullopt;
    const auto recommended = field("Recommended");
    const auto action = field("Action");
    return AvailableMacOSUpdate{
        *title,
        *version,
        buildFromLabel(label),
        sizeFromField(field("Size")),
        recommended ? std::optional<bool>(recommended->toUpper() == QStringLiteral("YES")) : std::nullopt,
        action && action->toLower().startsWith(QStringLiteral("restart")),
    };
}

QString failureMessage(const QString &output, const QString &error, qint32 status)
{
    if (status == CommandResult::kTimedOut)
        return QStringLiteral("Software Update didn’t answer in time. Try again later.");
    const QString joined = (output + QLatin1Char('\n') + error).toLower();
    if (joined.contains(QStringLiteral("internet")) || joined.contains(QStringLiteral("network"))
        || joined.contains(QStringLiteral("connect")))
        return QStringLiteral("Software Update couldn’t reach Apple. Check the internet connection and try again.");
    return QStringLiteral("Software Update couldn’t check for updates right now.");
}

} // namespace

MacOSUpdateStatus MacOSUpdateCheck::run(const ToolRunning &runner, const std::optional<QString> &installedVersion,
                                        const std::optional<QString> &installedBuild, const QDateTime &now)
{
    const CommandResult result =
        runner.run(QStringLiteral("/usr/sbin/softwareupdate"), {QStringLiteral("--list")}, kTimeout);
    return interpret(decodedToolOutput(result.output), result.error, result.status, installedVersion, installedBuild,
                     now);
}

MacOSUpdateStatus MacOSUpdateCheck::interpret(const QString &output, const QString &error, qint32 status,
                                              const std::optional<QString> &installedVersion,
                                              const std::optional<QString> &installedBuild, const QDateTime &now)
{
    if (status != 0)
        return {MacOSUpdateStatus::State::Unavailable, now, installedVersion, installedBuild, {},
                failureMessage(output, error, status)};

    QList<AvailableMacOSUpdate> kept;
    for (AvailableMacOSUpdate &update : parse(output)) {
        if (!update.title.startsWith(QStringLiteral("macOS")))
            continue;
        if (installedVersion && compareVersionsNumerically(update.version, *installedVersion) <= 0)
            continue;
        kept.append(std::move(update));
    }

    const auto installedMajor = installedVersion ? major(*installedVersion) : std::nullopt;
    const auto sameMajor = [&installedMajor](const AvailableMacOSUpdate &update) {
        return installedMajor && major(update.version) == installedMajor;
    };
    std::stable_sort(kept.begin(), kept.end(),
                     [&sameMajor](const AvailableMacOSUpdate &left, const AvailableMacOSUpdate &right) {
                         const bool leftSame = sameMajor(left);
                         if (leftSame != sameMajor(right))
                             return leftSame;
                         return compareVersionsNumerically(left.version, right.version) > 0;
                     });

    const auto state = kept.isEmpty() ? MacOSUpdateStatus::State::UpToDate : MacOSUpdateStatus::State::UpdateAvailable;
    return {state, now, installedVersion, installedBuild, kept, std::nullopt};
}

QList<AvailableMacOSUpdate> MacOSUpdateCheck::parse(const QString &output)
{
    static const QString kLabelPrefix = QStringLiteral("* Label:");
    QList<AvailableMacOSUpdate> updates;
    std::optional<QString> pendingLabel;
    for (const QString &rawLine : nonEmptyLines(output, kMaximumLines)) {
        const QString line = trimmedSpacesAndTabs(rawLine);
        if (line.startsWith(kLabelPrefix)) {
            pendingLabel = trimmedSpacesAndTabs(line.mid(kLabelPrefix.size()));
        } else if (line.startsWith(QStringLiteral("Title:"))) {
            if (auto update = offerFrom(line, pendingLabel))
                updates.append(std::move(*update));
            pendingLabel.reset();
        }
    }
    return updates;
}

std::optional<double> MacOSUpdateCheck::major(const QString &version)
{
    return majorVersionOf(version);
}

} // namespace corbelan

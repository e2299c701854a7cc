#include "system/TimeMachineScanner.h"

#include "foundation/PropertyList.h"
#include "foundation/RegularFile.h"
#include "process/ToolRunning.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <cerrno>
#include <cmath>
#include <limits>

namespace corbelan {
namespace {

const QString kTmutil = QStringLiteral("/usr/bin/tmutil");
constexpr double kReadTimeout = 15;
// The preferences hold settings and a history of dates: kilobytes. A larger file is not read.
constexpr qint64 kMaximumPreferencesBytes = qint64{16} * 1024 * 1024;

const QString kPermissionLimitation =
    QStringLiteral("macOS didn’t allow Tessary to read Time Machine’s backup history, so the last backup date "
                   "is unavailable.");
const QString kNoHistoryLimitation = QStringLiteral("Time Machine’s backup history isn’t available on this Mac.");
const QString kUnreadableHistoryLimitation = QStringLiteral("Time Machine’s backup history couldn’t be read.");
const QString kUnavailableLimitation = QStringLiteral("Time Machine information isn’t available right now.");

// Values of unexpected types are treated as missing, never as errors.

std::optional<double> numberOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case QMetaType::Int:
    case QMetaType::LongLong:
        return static_cast<double>(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return static_cast<double>(value.toULongLong());
    case QMetaType::Double:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

// 2^63, the first double past the signed 64-bit range.
constexpr double kSignedLimit = 9223372036854775808.0;

// A number that is a whole 64-bit value; fractions, NaN and values out of range are not.
std::optional<qint64> wholeNumberOf(const QVariant &value)
{
    const std::optional<double> number = numberOf(value);
    if (!number)
        return std::nullopt;
    if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::UInt) {
        if (value.toULongLong() > static_cast<quint64>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(value.toULongLong());
    }
    if (value.typeId() != QMetaType::Double)
        return value.toLongLong();
    if (!std::isfinite(*number) || std::trunc(*number) != *number || *number < -kSignedLimit || *number >= kSignedLimit)
        return std::nullopt;
    return static_cast<qint64>(*number);
}

// A number taken as a 64-bit integer, any fraction cut off; none when it does not fit.
std::optional<qint64> truncatedNumberOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double) {
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return std::nullopt;
        return wholeNumberOf(QVariant(std::trunc(number)));
    }
    return wholeNumberOf(value);
}

std::optional<QString> textOf(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<QDateTime> newestOf(const QList<QDateTime> &dates)
{
    std::optional<QDateTime> newest;
    for (const QDateTime &date : dates) {
        if (!newest || date > *newest)
            newest = date;
    }
    return newest;
}

// A list whose every element is a date; anything else counts as no list.
QList<QDateTime> datesOf(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantList)
        return {};
    QList<QDateTime> dates;
    for (const QVariant &element : value.toList()) {
        if (element.typeId() != QMetaType::QDateTime || !element.toDateTime().isValid())
            return {};
        dates.append(element.toDateTime());
    }
    return dates;
}

// A list whose every element is a dictionary; anything else counts as an empty list.
QList<QVariantMap> dictionariesOf(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantList)
        return {};
    QList<QVariantMap> dictionaries;
    for (const QVariant &element : value.toList()) {
        if (element.typeId() != QMetaType::QVariantMap)
            return {};
        dictionaries.append(element.toMap());
    }
    return dictionaries;
}

std::optional<QVariantMap> dictionaryOf(const QByteArray &bytes)
{
    const std::optional<QVariant> parsed = parsePropertyList(bytes);
    if (!parsed || parsed->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return parsed->toMap();
}

std::optional<QVariantMap> answeredDictionary(const CommandResult &result)
{
    if (result.status != 0)
        return std::nullopt;
    return dictionaryOf(result.output);
}

struct DestinationsListing
{
    QList<QVariantMap> entries;
    bool failed = false;
};

DestinationsListing destinationsListing(const CommandResult &result)
{
    if (const auto listing = answeredDictionary(result))
        return {dictionariesOf(listing->value(QStringLiteral("Destinations"))), false};
    // tmutil fails when nothing is set up; that is an answer, not a failure.
    const QString text = (QString::fromUtf8(result.output) + result.error).toLower();
    return {{}, !text.contains(QLatin1String("no destinations"))};
}

struct Preferences
{
    std::optional<QVariantMap> root; // present when usable
    QHash<QString, QVariantMap> byDestination;
    std::optional<QString> limitation;
};

Preferences preferencesFrom(const FileReadResult &read)
{
    Preferences preferences;
    if (const auto *failure = std::get_if<FileReadFailure>(&read)) {
        // The domain of the underlying error is not examined: 13 and 1 mean denied anywhere.
        const bool denied = failure->code == FileReadFailure::kNoPermission || failure->underlyingCode == 13
                            || failure->underlyingCode == 1;
        preferences.limitation = denied ? kPermissionLimitation : kNoHistoryLimitation;
        return preferences;
    }
    preferences.root = dictionaryOf(std::get<QByteArray>(read));
    if (!preferences.root) {
        preferences.limitation = kUnreadableHistoryLimitation;
        return preferences;
    }
    for (const QVariantMap &entry : dictionariesOf(preferences.root->value(QStringLiteral("Destinations")))) {
        // A later entry for the same destination replaces an earlier one.
        if (const auto id = textOf(entry.value(QStringLiteral("DestinationID"))))
            preferences.byDestination.insert(*id, entry);
    }
    return preferences;
}

std::optional<QString> currentDestinationId(const Preferences &preferences, const QList<QVariantMap> &listing)
{
    if (preferences.root) {
        if (const auto id = textOf(preferences.root->value(QStringLiteral("LastDestinationID"))))
            return id;
    }
    for (const QVariantMap &entry : listing) {
        if (numberOf(entry.value(QStringLiteral("LastDestination"))) == 1.0)
            return textOf(entry.value(QStringLiteral("ID")));
    }
    return std::nullopt;
}

TimeMachineDestination::Kind kindOf(const QVariant &value)
{
    const std::optional<QString> kind = textOf(value);
    if (kind == QLatin1String("Local"))
        return TimeMachineDestination::Kind::Local;
    if (kind == QLatin1String("Network"))
        return TimeMachineDestination::Kind::Network;
    return TimeMachineDestination::Kind::Unknown;
}

std::optional<QString> hostOf(const QVariant &value)
{
    const std::optional<QString> text = textOf(value);
    if (!text)
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url.host();
}

std::optional<TimeMachineDestination> destinationFrom(const QVariantMap &entry, const Preferences &preferences,
                                                      const std::optional<QString> &currentId)
{
    const std::optional<QString> id = textOf(entry.value(QStringLiteral("ID")));
    if (!id)
        return std::nullopt;
    const QVariantMap history = preferences.byDestination.value(*id);

    TimeMachineDestination destination;
    destination.id = *id;
    destination.kind = kindOf(entry.value(QStringLiteral("Kind")));
    destination.name = textOf(entry.value(QStringLiteral("Name")));
    if (!destination.name)
        destination.name = textOf(history.value(QStringLiteral("LastKnownVolumeName")));
    destination.mountPoint = textOf(entry.value(QStringLiteral("MountPoint")));
    destination.networkHost = hostOf(entry.value(QStringLiteral("URL")));
    destination.lastBackup = newestOf(datesOf(history.value(QStringLiteral("SnapshotDates"))));
    if (const auto state = textOf(history.value(QStringLiteral("LastKnownEncryptionState"))))
        destination.encrypted = *state == QLatin1String("Encrypted");
    destination.bytesAvailable = truncatedNumberOf(history.value(QStringLiteral("BytesAvailable")));
    destination.isCurrent = currentId == *id;
    return destination;
}

std::optional<QDateTime> newestAcross(const Preferences &preferences, const QString &key)
{
    QList<QDateTime> all;
    for (const QVariantMap &entry : preferences.byDestination)
        all += datesOf(entry.value(key));
    return newestOf(all);
}

struct RunningBackup
{
    bool running = false;
    std::optional<double> percent;
    std::optional<QString> phase;
};

RunningBackup runningBackup(const CommandResult &result)
{
    const std::optional<QVariantMap> status = answeredDictionary(result);
    if (!status)
        return {};
    RunningBackup backup;
    const QVariant running = status->value(QStringLiteral("Running"));
    if (running.typeId() == QMetaType::Bool)
        backup.running = running.toBool();
    else if (const auto number = numberOf(running))
        backup.running = *number != 0;
    backup.percent = numberOf(status->value(QStringLiteral("Percent")));
    backup.phase = textOf(status->value(QStringLiteral("BackupPhase")));
    return backup;
}

QDateTime systemNow()
{
    return QDateTime::currentDateTimeUtc();
}

} // namespace

const QString TimeMachineScanner::preferencesPath = QStringLiteral("/Library/Preferences/com.apple.TimeMachine.plist");

TimeMachineScanner::TimeMachineScanner(std::shared_ptr<const ToolRunning> runner_, PreferencesReader preferences_,
                                       Clock now_)
    : runner(std::move(runner_))
    , preferences(preferences_ ? std::move(preferences_) : PreferencesReader([] { return readFile(preferencesPath); }))
    , now(now_ ? std::move(now_) : Clock(systemNow))
{
}

TimeMachineStatus TimeMachineScanner::read() const
{
    const CommandResult listingRun =
        runner->run(kTmutil, {QStringLiteral("destinationinfo"), QStringLiteral("-X")}, kReadTimeout);
    const CommandResult statusRun =
        runner->run(kTmutil, {QStringLiteral("status"), QStringLiteral("-X")}, kReadTimeout);
    const CommandResult snapshotRun =
        runner->run(kTmutil, {QStringLiteral("listlocalsnapshotdates"), QStringLiteral("/")}, kReadTimeout);
    const Preferences history = preferencesFrom(preferences());
    const DestinationsListing listing = destinationsListing(listingRun);

    TimeMachineStatus status;
    status.limitation = history.limitation;
    const std::optional<QString> currentId = currentDestinationId(history, listing.entries);
    for (const QVariantMap &entry : listing.entries) {
        if (auto destination = destinationFrom(entry, history, currentId))
            status.destinations.append(*destination);
    }
    status.lastAttempt = newestAcross(history, QStringLiteral("AttemptDates"));
    if (currentId && history.byDestination.contains(*currentId)) {
        const QVariantMap &entry = history.byDestination.value(*currentId);
        if (const auto code = wholeNumberOf(entry.value(QStringLiteral("RESULT"))))
            status.lastAttemptFailed = *code != 0;
    }

    const RunningBackup backup = runningBackup(statusRun);
    if (snapshotRun.status == 0) {
        const QList<QDateTime> snapshots = parseSnapshotDates(QString::fromUtf8(snapshotRun.output));
        status.localSnapshotCount = static_cast<int>(snapshots.size());
        status.latestLocalSnapshot = newestOf(snapshots);
    }

    if (!history.root && listing.failed) {
        status.state = TimeMachineStatus::State::Unavailable;
        status.limitation = kUnavailableLimitation;
    } else if (!status.destinations.isEmpty() || !history.byDestination.isEmpty()) {
        status.state = backup.running ? TimeMachineStatus::State::Running : TimeMachineStatus::State::Configured;
    } else {
        status.state = TimeMachineStatus::State::NotConfigured;
    }

    QList<QDateTime> destinationBackups;
    for (const TimeMachineDestination &destination : std::as_const(status.destinations)) {
        if (destination.lastBackup)
            destinationBackups.append(*destination.lastBackup);
    }
    status.lastBackup = newestOf(destinationBackups);
    if (!status.lastBackup)
        status.lastBackup = newestAcross(history, QStringLiteral("SnapshotDates"));

    if (history.root) {
        if (const auto automatic = numberOf(history.root->value(QStringLiteral("AutoBackup"))))
            status.automaticBackups = *automatic != 0;
    }
    if (backup.running) {
        status.runningPhase = backup.phase;
        // Percent is -1 while tmutil cannot tell; a value that is not finite is no progress.
        if (backup.percent && *backup.percent >= 0 && std::isfinite(*backup.percent))
            status.runningPercent = backup.percent;
    }

    if (history.root)
        status.source = QString::fromLatin1(TimeMachineStatus::kSourcePreferences);
    else if (listing.entries.isEmpty())
        status.source = QString::fromLatin1(TimeMachineStatus::kSourceNone);
    else
        status.source = QString::fromLatin1(TimeMachineStatus::kSourceTmutil);
    status.checkedAt = now();
    return status;
}

QList<QDateTime> TimeMachineScanner::parseSnapshotDates(const QString &text)
{
    static const QRegularExpression linePattern(QStringLiteral(R"(\A\d{4}-\d{2}-\d{2}-\d{6}\z)"));
    static const QRegularExpression lineBreaks(QStringLiteral(R"(\R)"));
    QList<QDateTime> dates;
    for (const QString &rawLine : text.split(lineBreaks, Qt::SkipEmptyParts)) {
        QString line = rawLine;
        while (line.startsWith(QLatin1Char(' ')) || line.startsWith(QLatin1Char('\t')))
            line.remove(0, 1);
        while (line.endsWith(QLatin1Char(' ')) || line.endsWith(QLatin1Char('\t')))
            line.chop(1);
        if (!linePattern.match(line).hasMatch())
            continue;
        const QDateTime local = QDateTime::fromString(line, QStringLiteral("yyyy-MM-dd-HHmmss"));
        if (local.isValid())
            dates.append(local.toUTC());
    }
    return dates;
}

FileReadResult TimeMachineScanner::readFile(const QString &path)
{
    const auto failure = [](int error) {
        int code = FileReadFailure::kOtherFailure;
        if (error == EACCES || error == EPERM)
            code = FileReadFailure::kNoPermission;
        else if (error == ENOENT || error == ENOTDIR)
            code = FileReadFailure::kNoSuchFile;
        return FileReadFailure{code, error};
    };
    RegularFileContents contents = readRegularFile(path, kMaximumPreferencesBytes);
    if (!contents.isRead())
        return failure(contents.error);
    return std::move(contents.bytes);
}

} // namespace corbelan

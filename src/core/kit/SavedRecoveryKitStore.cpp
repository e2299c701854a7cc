#include "kit/SavedRecoveryKitStore.h"

#include "foundation/AtomicFile.h"
#include "foundation/JsonCoding.h"
#include "foundation/StoreFile.h"
#include "kit/OfflineKitIntegrityVerifier.h"
#include "kit/RecoveryKitInspector.h"
#include "kit/RecoveryKitNaming.h"
#include "media/PackageVerifier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QMap>

#include <sys/stat.h>

#include <cerrno>

namespace corbelan {
namespace {

// One remembered kit folder.
struct KitRecord
{
    QByteArray bookmark; // a KitFolderReference's bytes
    std::optional<QString> volume;
    QString manifestHash;
};

using Records = QMap<QString, KitRecord>;

// What reading the locations file gave: its records when it decodes.
struct RecordsReading
{
    std::optional<Records> records;
    StoreFile::State state = StoreFile::State::Missing;
};

SavedRecoveryKitError invalidFileName()
{
    return {SavedRecoveryKitError::InvalidFileName, QStringLiteral("This folder isn’t a recovery kit folder.")};
}

SavedRecoveryKitError corruptFile()
{
    return {SavedRecoveryKitError::CorruptFile,
            QStringLiteral("The recovery kit’s checksum list is missing or has changed since it was saved.")};
}

SavedRecoveryKitError noSuchFile()
{
    return {SavedRecoveryKitError::NoSuchFile,
            QStringLiteral("The recovery kit folder can’t be found where it was saved, or it is on another drive.")};
}

bool isKitFolderPath(const QString &folder)
{
    return QDir::isAbsolutePath(folder)
           && RecoveryKitNaming::isKitFolder(QFileInfo(QDir::cleanPath(folder)).fileName());
}

std::optional<QString> manifestHash(const QString &folder)
{
    return PackageVerifier::sha256(folder + QLatin1Char('/') + RecoveryKitNaming::manifest);
}

std::optional<Records> decodeRecords(const QByteArray &bytes)
{
    try {
        const QJsonObject object = parseJsonObject(bytes, QStringLiteral("RecoveryKitLocations.json"));
        Records records;
        for (auto member = object.constBegin(); member != object.constEnd(); ++member) {
            if (!member.value().isObject())
                return std::nullopt;
            const JsonReader reader(member.value().toObject(), member.key());
            auto decoded = QByteArray::fromBase64Encoding(reader.string(QStringLiteral("bookmark")).toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return std::nullopt;
            records.insert(member.key(), KitRecord{*decoded, reader.optionalString(QStringLiteral("volume")),
                                                   reader.string(QStringLiteral("manifestHash"))});
        }
        return records;
    } catch (const JsonDecodeError &) {
        return std::nullopt;
    }
}

QByteArray encodeRecords(const Records &records)
{
    QJsonObject object;
    for (auto record = records.cbegin(); record != records.cend(); ++record) {
        object.insert(record.key(),
                      JsonWriter()
                          .set(QStringLiteral("bookmark"), QString::fromLatin1(record->bookmark.toBase64()))
                          .setOptional(QStringLiteral("volume"), record->volume)
                          .set(QStringLiteral("manifestHash"), record->manifestHash)
                          .object());
    }
    return toCompactJson(object);
}

StoreFile locationsFile(const QString &file)
{
    return StoreFile(file, SavedRecoveryKitStore::kMaximumFileBytes - 1);
}

// A file that cannot be read, or is 2 MiB or larger, or does not decode, gives no records.
RecordsReading readRecords(const QString &file)
{
    const StoreFile::Reading reading = locationsFile(file).read();
    if (reading.state != StoreFile::State::Readable)
        return {std::nullopt, reading.state};
    std::optional<Records> records = decodeRecords(reading.bytes);
    return {records, records ? StoreFile::State::Readable : StoreFile::State::Unreadable};
}

} // namespace

SavedRecoveryKitStore::SavedRecoveryKitStore(QString file, std::shared_ptr<const VolumeIdentityReading> volumes,
                                             QString mountTable, Verify verify)
    : m_locator(std::move(volumes), std::move(mountTable))
    , m_file(std::move(file))
    , m_verify(verify ? std::move(verify) : Verify([](const QString &folder, Check) {
        return OfflineKitIntegrityVerifier::verify(folder);
    }))
{
}

void SavedRecoveryKitStore::remember(const QString &folder, const QString &key) const
{
    if (key.isEmpty() || !isKitFolderPath(folder))
        throw invalidFileName();
    const std::optional<QString> hash = manifestHash(folder);
    if (!hash)
        throw corruptFile();
    const std::optional<KitFolderReference> reference = m_locator.reference(folder);
    if (!reference)
        throw noSuchFile();

    RecordsReading reading = readRecords(m_file);
    Records records = reading.records.value_or(Records());
    records.insert(key, KitRecord{reference->toBytes(), reference->volume, *hash});
    if (reading.state != StoreFile::State::Unreadable) {
        locationsFile(m_file).write(encodeRecords(records), reading.state);
        return;
    }
    // Writing over it would drop every other plan's kit without a trace: it is kept aside.
    try {
        locationsFile(m_file).write(encodeRecords(records), reading.state);
    } catch (const FileError &error) {
        throw FileError(QStringLiteral("The list of saved recovery kits at %1 couldn’t be read or replaced. "
                                       "Nothing was changed.")
                            .arg(m_file),
                        error.code());
    }
}

std::optional<RecoveryKitFolderReport> SavedRecoveryKitStore::restore(const QString &key, Check check) const
{
    const std::optional<Records> records = readRecords(m_file).records;
    if (!records || !records->contains(key))
        return std::nullopt;
    const KitRecord record = records->value(key);
    const std::optional<KitFolderReference> reference = KitFolderReference::fromBytes(record.bookmark);
    const std::optional<QString> folder = reference ? m_locator.resolve(*reference) : std::nullopt;
    if (!folder)
        throw noSuchFile();
    if (manifestHash(*folder) != record.manifestHash)
        throw corruptFile();
    return validate(*folder, record.volume, check);
}

RecoveryKitFolderReport SavedRecoveryKitStore::validate(const QString &folder, const std::optional<QString> &volume,
                                                        Check check) const
{
    if (!isKitFolderPath(folder))
        throw invalidFileName();
    struct stat status = {};
    if (::lstat(QFile::encodeName(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        throw noSuchFile();
    if (volume && m_locator.volumeIdentity(folder) != volume)
        throw noSuchFile();
    const std::optional<QStringList> entries = RecoveryKitInspector::directoryEntries(folder);
    if (!entries)
        throw FileError(QStringLiteral("The recovery kit folder %1 couldn’t be read.").arg(folder));

    const bool hasGuide = entries->contains(RecoveryKitNaming::guide);
    const bool hasPlan = std::any_of(entries->cbegin(), entries->cend(), [](const QString &entry) {
        return entry != RecoveryKitNaming::guide && entry.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive);
    });
    QStringList missing;
    if (!hasGuide)
        missing << QStringLiteral("START HERE guide");
    if (!hasPlan)
        missing << QStringLiteral("personalized plan");
    const bool includesPatcher = std::any_of(entries->cbegin(), entries->cend(), [](const QString &entry) {
        return entry.startsWith(QStringLiteral("OpenCore-Patcher")) && entry.endsWith(QStringLiteral(".pkg"));
    });
    const QString path = QDir::cleanPath(folder);
    RecoveryKitFolderReport report =
        RecoveryKitFolderReport::make(QFileInfo(path).fileName(), path, RecoveryKitState::Unverified, includesPatcher,
                                      entries->contains(RecoveryKitNaming::app), hasGuide, missing, 0);
    report.apply(m_verify(path, check));
    if (!missing.isEmpty() && report.state == RecoveryKitState::Verified)
        report.state = RecoveryKitState::Incomplete;
    return report;
}

} // namespace corbelan

/*
 * Exercises a registry that keeps records of downloaded packages in one JSON file, checking both
 * what its methods return and the bytes and files left on disk. Each test builds records with
 * small helpers, adds them to a registry inside a temporary folder, and then loads them back or
 * asks which record fits an offer. Some tests write the JSON file directly, to see how loading
 * treats content the registry would not have written. The fixture gives each test its own folder,
 * so no state passes from one test to the next.
 */
#include "media/PatcherDownloadRegistry.h"

#include "TestPaths.h"
#include "media/PatcherDownloadOffer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

// Gives noon UTC on a day of January 2025. The seconds let one test make many distinct, ordered
// times, such as at(1, 21) for 12:00:21 on the first.
QDateTime at(int day, int second = 0)
{
    return QDateTime(QDate(2025, 1, day), QTime(12, 0, second), Qt::UTC);
}

// The default size of 5 matches the five-byte files written in the test of existing(), so a record
// counts as intact there unless its file is changed.
PatcherDownloadRecord record(const QString &path, const QDateTime &verifiedAt, qint64 size = 5)
{
    return {QStringLiteral("2.4.1"),
            QStringLiteral("stable"),
            path,
            QStringLiteral("abc123"),
            size,
            QStringLiteral("https://github.com/x"),
            std::nullopt,
            verifiedAt};
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs a void function. A failed open leaves only this helper,
// and the calling test goes on. The file is closed on return, so the bytes can be read back at
// once.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class PatcherDownloadRegistryTest : public testing::Test
{
protected:
    QTemporaryDir m_folder;
    // Uses m_folder, so it must be declared after it. The Corbelan subfolder doesn't exist yet;
    // tests that write the file themselves must create it first.
    QString m_file = m_folder.filePath(QStringLiteral("Corbelan/Downloads.json"));
    PatcherDownloadRegistry m_registry{m_file};
};

TEST_F(PatcherDownloadRegistryTest, WritesTheGoldenLayoutByteForByte)
{
    PatcherDownloadRecord first{QStringLiteral("2.4.1"),
                                QStringLiteral("stable"),
                                QStringLiteral("/home/person/Downloads/OpenCore-Patcher-2.4.1.pkg"),
                                QStringLiteral("8f1c0e5a3b2d4c6e8f1c0e5a3b2d4c6e8f1c0e5a3b2d4c6e8f1c0e5a3b2d4c6e"),
                                912534567,
                                QStringLiteral("https://github.com/dortania/OpenCore-Legacy-Patcher/releases/download/"
                                               "2.4.1/OpenCore-Patcher.pkg"),
                                QStringLiteral("Developer ID Installer: Mykola Grymalyuk (S74BDJXQMD)"),
                                QDateTime(QDate(2025, 1, 31), QTime(12, 34, 56, 789), Qt::UTC)};
    PatcherDownloadRecord second{QStringLiteral("2.5.0-beta"),
                                 QStringLiteral("prerelease"),
                                 QStringLiteral("/home/person/Desktop/say \"beta\"\\x.pkg"),
                                 QStringLiteral("ABCDEF"),
                                 5,
                                 QStringLiteral("https://github.com/x"),
                                 std::nullopt,
                                 QDateTime(QDate(2025, 2, 1), QTime(0, 0), Qt::UTC)};
    m_registry.add(first);
    m_registry.add(second);

    EXPECT_EQ(readAll(m_file),
              readAll((TestPaths::fixturesDir() + QStringLiteral("/downloads/Downloads-golden.json"))));
    EXPECT_EQ(QFileInfo(m_file).absoluteDir().path(), m_folder.filePath(QStringLiteral("Corbelan")));
    // In Qt's permission flags the two lowest hex digits stand for group and others, so masking
    // with 0x0077 and expecting nothing means that only the owner has access.
    EXPECT_EQ(QFileInfo(m_file).permissions() & 0x0077, QFileDevice::Permissions());
    EXPECT_EQ(QFileInfo(m_folder.filePath(QStringLiteral("Corbelan"))).permissions() & 0x0077,
              QFileDevice::Permissions());

    // Fractions of a second are not stored; a record without a signer reads back without one.
    first.verifiedAt = QDateTime(QDate(2025, 1, 31), QTime(12, 34, 56), Qt::UTC);
    EXPECT_EQ(m_registry.load(), (QList<PatcherDownloadRecord>{first, second}));
}

TEST_F(PatcherDownloadRegistryTest, KeepsTheNewestTwentyAndOneRecordPerPath)
{
    // Twenty-one records with rising times go one over the limit of 20. The oldest, /p/1.pkg,
    // drops out, which leaves 2 to 21 in order.
    for (int index = 1; index <= 21; ++index)
        m_registry.add(record(QStringLiteral("/p/%1.pkg").arg(index), at(1, index)));
    QList<PatcherDownloadRecord> records = m_registry.load();
    ASSERT_EQ(records.size(), 20);
    EXPECT_EQ(records.first().path, QStringLiteral("/p/2.pkg"));
    EXPECT_EQ(records.last().path, QStringLiteral("/p/21.pkg"));

    // Adding a known path replaces its record and moves it to the end, so the count stays at 20
    // and no other record is pushed out.
    m_registry.add(record(QStringLiteral("/p/5.pkg"), at(2)));
    records = m_registry.load();
    ASSERT_EQ(records.size(), 20);
    EXPECT_EQ(records.last(), record(QStringLiteral("/p/5.pkg"), at(2)));
    EXPECT_EQ(std::count_if(records.begin(), records.end(),
                            [](const auto &item) { return item.path == QStringLiteral("/p/5.pkg"); }),
              1);
}

TEST_F(PatcherDownloadRegistryTest, AnOversizedOrDamagedFileReadsAsEmptyAndIsKeptAside)
{
    // The three inputs fail for different reasons: a file of exactly the limit in size, a list
    // whose row has a number as its version, and an object where a list is expected.
    for (const QByteArray &unreadable : {QByteArray(PatcherDownloadRegistry::kMaximumFileBytes, ' '),
                                         QByteArray("[{\"version\": 1}]"), QByteArray("{}")}) {
        // Clears the file set aside in the previous round; otherwise the count of one below would
        // fail from the second round on.
        QDir(m_folder.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(m_file).path()));
        writeAll(m_file, unreadable);
        EXPECT_TRUE(m_registry.load().isEmpty());

        m_registry.add(record(QStringLiteral("/p/new.pkg"), at(3)));

        EXPECT_EQ(m_registry.load(), QList<PatcherDownloadRecord>{record(QStringLiteral("/p/new.pkg"), at(3))});
        const QStringList aside =
            QDir(QFileInfo(m_file).path()).entryList({QStringLiteral("Downloads.json.unreadable-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readAll(QFileInfo(m_file).dir().filePath(aside.first())), unreadable);
    }
}

TEST_F(PatcherDownloadRegistryTest, TheLargestReadableFileIsOneByteUnderTheLimit)
{
    m_registry.add(record(QStringLiteral("/p/a.pkg"), at(1)));
    QByteArray bytes = readAll(m_file);
    // Trailing blanks are valid JSON, so padding changes the size and not the content. The file
    // ends at kMaximumFileBytes - 1, next to the size that the test above sees refused.
    bytes.append(QByteArray(PatcherDownloadRegistry::kMaximumFileBytes - 1 - bytes.size(), ' '));
    writeAll(m_file, bytes);
    EXPECT_EQ(m_registry.load().size(), 1);
}

TEST_F(PatcherDownloadRegistryTest, RejectsDatesInAnyOtherForm)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(m_file).path()));
    QByteArray bytes = PatcherDownloadRegistry::encode({record(QStringLiteral("/p/a.pkg"), at(1))});
    // If the encoded time didn't contain this text, nothing would be replaced, the file would load
    // normally and the expectation below would fail.
    writeAll(m_file, bytes.replace("12:00:00Z", "12:00:00.5Z"));
    EXPECT_TRUE(m_registry.load().isEmpty());
}

TEST_F(PatcherDownloadRegistryTest, ExistingAnswersTheNewestIntactPackageOfTheOffer)
{
    // The content is a run of 'x' that has nothing to do with the recorded digest, so a match here
    // shows that existing() compares the recorded digest and the file's size without hashing the
    // file again.
    const auto package = [&](const char *name, qint64 size) {
        const QString path = m_folder.filePath(QString::fromUtf8(name));
        writeAll(path, QByteArray(size, 'x'));
        return path;
    };
    PatcherDownloadOffer offer;
    offer.version = QStringLiteral("2.4.1");
    offer.sha256 = QStringLiteral("abc123");
    offer.size = 5;

    const QString older = package("older.pkg", 5);
    const QString newest = package("newest.pkg", 5);
    const QString folderPath = m_folder.filePath(QStringLiteral("folder.pkg"));
    ASSERT_TRUE(QDir().mkpath(folderPath));
    m_registry.add(record(older, at(1)));
    m_registry.add(record(newest, at(3)));
    // Newer than both good packages, but its path is a directory, so it must be passed over.
    m_registry.add(record(folderPath, at(4)));
    // The next two records are newer still and their files have the right size. Only the digest of
    // one and the version of the other rule them out.
    PatcherDownloadRecord otherDigest = record(package("other.pkg", 5), at(5));
    otherDigest.sha256 = QStringLiteral("abc124");
    m_registry.add(otherDigest);
    PatcherDownloadRecord otherVersion = record(package("version.pkg", 5), at(6));
    otherVersion.version = QStringLiteral("2.4.2");
    m_registry.add(otherVersion);

    EXPECT_EQ(m_registry.existing(offer), record(newest, at(3)));
    offer.sha256 = QStringLiteral("ABC123"); // a digest published in capitals is the same digest
    EXPECT_EQ(m_registry.existing(offer), record(newest, at(3)));
    // Twelve bytes instead of the recorded five: the newest record no longer counts as intact, and
    // the answer falls back to the older one.
    writeAll(newest, "changed size");
    EXPECT_EQ(m_registry.existing(offer), record(older, at(1)));
    QFile::remove(older);
    EXPECT_EQ(m_registry.existing(offer), std::nullopt);
}

} // namespace
} // namespace corbelan

/*
 * Saves and loads ResourceChecks as JSON through ResourceCheckStore, using real files in a
 * temporary folder that is new for each test. Loading never reports an error here: a missing,
 * oversized, malformed or special file gives empty checks. Saving puts a complete new file in
 * place of the old one, creates missing folders for the owner alone, and throws FileError when it
 * cannot write. The two meet in cleaning up, as load removes what a killed save left behind.
 */
#include "system/ResourceCheckStore.h"

#include "foundation/AtomicFile.h"
#include "foundation/DataFolder.h"

#include "core/KilledWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace corbelan {
namespace {

// Whole seconds in UTC, so the stored text 2024-11-05T12:00:00Z reads back as an equal value.
const QDateTime kCheckedAt(QDate(2024, 11, 5), QTime(12, 0), Qt::UTC);

ResourceChecks sampleChecks()
{
    // Both checks are filled in, so losing either of them on the way to the file and back makes
    // the comparison fail.
    ResourceChecks checks;
    checks.releases = OfficialReleaseSnapshot{
        kCheckedAt,
        UpstreamPatcherRelease{QStringLiteral("2.0.2"), false, QDateTime(QDate(2024, 10, 20), QTime(9, 0), Qt::UTC),
                               QStringLiteral("https://example.invalid/releases/2.0.2")},
        std::nullopt};
    checks.macOSUpdates = MacOSUpdateStatus{MacOSUpdateStatus::State::UpToDate, kCheckedAt, QStringLiteral("14.4.1"),
                                            QStringLiteral("23E224"),           {},         std::nullopt};
    return checks;
}

mode_t modeOf(const QString &path)
{
    struct stat status = {};
    // A failed stat gives 0, which matches none of the modes the tests expect, so a missing folder
    // shows up as a failed comparison.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    // The mask drops the file type bits and keeps the permissions together with the setuid, setgid
    // and sticky bits.
    return status.st_mode & 07777;
}

class ResourceCheckStoreTest : public ::testing::Test
{
protected:
    // Creating the temporary folder can fail. A fatal failure in SetUp keeps the test body from
    // running with a bad path.
    void SetUp() override { ASSERT_TRUE(m_root.isValid()); }

    QString path(const QString &name) const { return m_root.filePath(name); }

    static void write(const QString &file, const QByteArray &bytes)
    {
        QFile out(file);
        // WriteOnly truncates the file, so a short case leaves no bytes of a longer one before it.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }

    QTemporaryDir m_root;
};

TEST_F(ResourceCheckStoreTest, DefaultFileIsInTheDataFolder)
{
    EXPECT_EQ(ResourceCheckStore::defaultFile(false),
              QDir(dataFolder(false)).filePath(QStringLiteral("ResourceChecks.json")));
    EXPECT_TRUE(ResourceCheckStore::defaultFile(true).contains(QStringLiteral("Corbelan-Development")));
}

TEST_F(ResourceCheckStoreTest, SavesAndLoadsBothChecks)
{
    const ResourceCheckStore store(path(QStringLiteral("ResourceChecks.json")));
    EXPECT_EQ(store.load(), ResourceChecks()) << "no file yet";
    store.save(sampleChecks());
    EXPECT_EQ(store.load(), sampleChecks());
    // Saving empty checks must clear the earlier ones, not leave them in the file.
    store.save(ResourceChecks());
    EXPECT_EQ(store.load(), ResourceChecks());
}

TEST_F(ResourceCheckStoreTest, UnusableFilesLoadAsEmptyChecks)
{
    const QByteArray valid = QJsonDocument(toJson(sampleChecks())).toJson();
    QByteArray padded = valid;
    // The spaces go in right after the opening brace, where JSON ignores them. The padded text
    // means the same as the valid one, so size alone can be the reason for refusing it.
    padded.insert(1, QByteArray(ResourceCheckStore::kMaximumFileBytes - valid.size(), ' '));
    ASSERT_EQ(padded.size(), ResourceCheckStore::kMaximumFileBytes);
    // Taking out one space gives the largest size that still loads. The cap itself is already too
    // large.
    QByteArray justUnder = padded;
    justUnder.remove(1, 1);

    const struct
    {
        const char *name;
        QByteArray bytes;
        // True expects the sample checks and false expects empty ones. One bad entry, such as an
        // unknown state, empties the whole result instead of a part of it.
        bool loads;
    } cases[] = {
        {"valid", valid, true},
        {"one byte under the cap", justUnder, true},
        {"exactly at the cap", padded, false},
        {"well over the cap", padded + QByteArray(1'000'000, ' '), false},
        {"empty", QByteArray(), false},
        {"invalid JSON", QByteArray("{\"releases\": "), false},
        {"not an object", QByteArray("[]"), false},
        {"releases without checkedAt", QByteArray(R"({"releases": {"stable": null}})"), false},
        {"unknown update state",
         QByteArray(R"({"macOSUpdates": {"state": "maybe", "checkedAt": "2024-11-05T12:00:00Z", "updates": []}})"),
         false},
    };
    for (const auto &entry : cases) {
        const QString file = path(QStringLiteral("ResourceChecks.json"));
        write(file, entry.bytes);
        EXPECT_EQ(ResourceCheckStore(file).load(), entry.loads ? sampleChecks() : ResourceChecks()) << entry.name;
        // An unchanged size shows that load neither deletes nor truncates a file it cannot use.
        EXPECT_EQ(QFileInfo(file).size(), entry.bytes.size()) << entry.name << ": a bad file is left in place";
    }
}

TEST_F(ResourceCheckStoreTest, NeverReadsPastTheCap)
{
    // A device without end: reading it whole would never finish.
    if (!QFileInfo::exists(QStringLiteral("/dev/zero")))
        GTEST_SKIP() << "no /dev/zero here";
    // The device reports a size of 0, so looking at the file size beforehand would not reveal that
    // it has no end.
    EXPECT_EQ(ResourceCheckStore(QStringLiteral("/dev/zero")).load(), ResourceChecks());
}

TEST_F(ResourceCheckStoreTest, FifoInTheFilesPlaceLoadsAsEmptyChecksAtOnce)
{
    // Opening a FIFO that no one writes to for reading would block forever.
    const QString file = path(QStringLiteral("ResourceChecks.json"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    EXPECT_EQ(ResourceCheckStore(file).load(), ResourceChecks());
}

TEST_F(ResourceCheckStoreTest, LoadRemovesTheTemporaryFileOfAKilledSave)
{
    const QString file = path(QStringLiteral("ResourceChecks.json"));
    const ResourceCheckStore store(file);
    store.save(sampleChecks());
    ASSERT_FALSE(killDuringAtomicWrite(file, QByteArray("{}")).isEmpty());
    // The name has a random-looking ending like that of a temporary file but starts with another
    // file's name, so the cleanup must leave it alone.
    write(path(QStringLiteral("Other.json.AbCdEf")), QByteArray("not ours"));
    // The killed write carried "{}". Getting the sample back shows that its content never reached
    // the real file.
    EXPECT_EQ(store.load(), sampleChecks());
    // Hidden files are listed too, so a leftover whose name starts with a dot would also be
    // noticed.
    EXPECT_EQ(QDir(m_root.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("Other.json.AbCdEf"), QStringLiteral("ResourceChecks.json")}));
}

TEST_F(ResourceCheckStoreTest, SaveCreatesAnOwnerOnlyFolderAndWritesSortedIsoJson)
{
    // Neither of the two folder levels exists yet, and both must end up with mode 0700, not just
    // the innermost one.
    const QString folder = path(QStringLiteral("Application Support/Corbelan"));
    const QString file = folder + QStringLiteral("/ResourceChecks.json");
    ResourceChecks checks;
    checks.releases = OfficialReleaseSnapshot{kCheckedAt, std::nullopt, std::nullopt};
    ResourceCheckStore(file).save(checks);

    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(modeOf(path(QStringLiteral("Application Support"))), 0700);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // Values that are not set are left out instead of being written as null. The text is indented
    // by four spaces and ends with a newline.
    EXPECT_EQ(bytes, QByteArray("{\n    \"releases\": {\n        \"checkedAt\": \"2024-11-05T12:00:00Z\"\n    }\n}\n"));

    ResourceCheckStore(file).save(sampleChecks());
    // QFile refuses to open a file that is already open. The old handle would also still refer to
    // the replaced file and its old bytes.
    written.close();
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    EXPECT_LT(text.indexOf(QStringLiteral("\"macOSUpdates\"")), text.indexOf(QStringLiteral("\"releases\"")));
    // The first checkedAt in the text belongs to macOSUpdates, which sorts before releases, so
    // both keys compared here come from the same object.
    EXPECT_LT(text.indexOf(QStringLiteral("\"checkedAt\"")), text.indexOf(QStringLiteral("\"installedBuild\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"publishedAt\": \"2024-10-20T09:00:00Z\"")));
}

TEST_F(ResourceCheckStoreTest, SaveKeepsAnExistingFolderAsItIs)
{
    const QString folder = path(QStringLiteral("Shared"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // mkdir applies the umask, so chmod sets the mode exactly. 0750 differs from the 0700 that
    // save gives its own folders, which makes a change visible.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0750), 0);
    ResourceCheckStore(folder + QStringLiteral("/ResourceChecks.json")).save(sampleChecks());
    EXPECT_EQ(modeOf(folder), 0750);
}

TEST_F(ResourceCheckStoreTest, SaveReplacesTheFileRatherThanWritingIntoIt)
{
    // A hard link to the old file keeps the old bytes only if the new file was put in its place.
    const QString file = path(QStringLiteral("ResourceChecks.json"));
    const QString link = path(QStringLiteral("earlier.json"));
    write(file, QByteArray("{}"));
    // Both names now refer to one file. Replacing it moves just the first name to the new content.
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);

    ResourceCheckStore(file).save(sampleChecks());
    QFile earlier(link);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("{}"));
    EXPECT_EQ(ResourceCheckStore(file).load(), sampleChecks());
}

TEST_F(ResourceCheckStoreTest, SaveFailureThrowsAndLeavesNothingBehind)
{
    // A regular file where a folder is needed makes saving fail even for root, whom folder
    // permissions would not stop.
    const QString blocker = path(QStringLiteral("not-a-folder"));
    write(blocker, QByteArray("x"));
    EXPECT_THROW(ResourceCheckStore(blocker + QStringLiteral("/ResourceChecks.json")).save(sampleChecks()), FileError);
    QFile kept(blocker);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The failed save must not have removed or overwritten the file that stood in its way.
    EXPECT_EQ(kept.readAll(), QByteArray("x"));
}

} // namespace
} // namespace corbelan

/*
 * Checks writing, reading, hashing and locating files against the real file system, by comparing
 * bytes, permission bits, folder listings and errno values. Where a test writes files, it does so
 * in its own QTemporaryDir, which is deleted when the test ends, so no test depends on what
 * another left there. writeFileAtomically is both a subject and the tool that sets up the later
 * tests, so a break in it shows up in the reading and hashing tests too. State that belongs to the
 * whole process needs care: the umask is put back after use, and the file size limit is set only
 * in a child process.
 */
#include "foundation/AtomicFile.h"
#include "foundation/DataFolder.h"
#include "foundation/RegularFile.h"
#include "foundation/Sha256.h"

#include "CaseName.h"
#include "core/KilledWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

#include <sys/resource.h>

#include <sys/stat.h>
#include <unistd.h>

namespace corbelan {
namespace {

// Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type,
// so results compare directly with values such as 0600. A failed stat is reported by EXPECT, since
// ASSERT cannot be used in a function that returns a value, and the zeroed struct then yields 0.
mode_t modeOf(const QString &path)
{
    struct stat info
    {
    };
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << qPrintable(path);
    return info.st_mode & 07777;
}

// A file that cannot be opened records a failure and yields an empty array, so the caller's own
// comparison still runs.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TEST(AtomicFile, NewFileGetsTheRequestedMode)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("answers.json"));
    writeFileAtomically(path, QByteArray("{}"), kOwnerReadWrite);
    EXPECT_EQ(readAll(path), QByteArray("{}"));
    EXPECT_EQ(modeOf(path), 0600u);
}

TEST(AtomicFile, ReplacingNarrowsAWiderMode)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log"));
    writeFileAtomically(path, QByteArray("old"));
    // chmod is not subject to the umask, so the old file is certainly wider than 0600 before the
    // second write, whatever umask the tests run under.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    writeFileAtomically(path, QByteArray("new"), kOwnerReadWrite);
    EXPECT_EQ(readAll(path), QByteArray("new"));
    EXPECT_EQ(modeOf(path), 0600u);
}

TEST(AtomicFile, DefaultModeFollowsTheUmask)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("checks.json"));
    // The umask belongs to the process, so the old one is put back before the check. With 022 the
    // expected mode is 0666 & ~022 = 0644.
    const mode_t mask = ::umask(022);
    writeFileAtomically(path, QByteArray("x"));
    ::umask(mask);
    EXPECT_EQ(modeOf(path), 0644u);
}

TEST(AtomicFile, FailureLeavesNothingBehind)
{
    QTemporaryDir dir;
    // The parent folder does not exist, so the write has nowhere to put its data. The empty
    // listing below also shows that the parent is not created on the way.
    const QString path = dir.filePath(QStringLiteral("missing/file"));
    EXPECT_THROW(writeFileAtomically(path, QByteArray("x")), FileError);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST(AtomicFile, LeftoverTemporaryFilesOfKilledWritesAreFoundAndRemoved)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("store.json"));
    writeFileAtomically(target, QByteArray("old"));
    writeFileAtomically(dir.filePath(QStringLiteral("other.json")), QByteArray("other"));
    // The interrupted write leaves its temporary file behind and gives back its path. The target
    // must keep its old bytes, which the last check of this test confirms.
    const QString killed = killDuringAtomicWrite(target, QByteArray("secret answers"));
    ASSERT_FALSE(killed.isEmpty());
    // Another file's leftover, a folder of the same form, and the names people give their own
    // copies (among them the six letters that temporary files of other programs carry) are not
    // the store's to remove.
    ASSERT_FALSE(killDuringAtomicWrite(dir.filePath(QStringLiteral("other.json")), QByteArray("other")).isEmpty());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QFileInfo(killed).fileName() + QStringLiteral("x.tmp")));
    const QStringList mine{QStringLiteral("store.json.backup"), QStringLiteral("store.json.before"),
                           QStringLiteral("store.json.2024v1"), QStringLiteral("store.json.bak"),
                           QStringLiteral("store.json.AbCdEf"), QStringLiteral("store.json.tessary-1234567.tmp")};
    for (const QString &name : mine)
        writeFileAtomically(dir.filePath(name), QByteArray("mine"));

    // The filter is given the name of the file a leftover was meant to become, not the leftover's
    // own name, so an exact comparison selects one store's leftovers.
    const auto isStore = [](const QString &name) { return name == QLatin1String("store.json"); };
    EXPECT_EQ(leftoverTemporaryFiles(dir.path(), isStore), QStringList{killed});
    EXPECT_EQ(removeLeftoverTemporaryFiles(dir.path(), isStore), 1);
    EXPECT_FALSE(QFileInfo::exists(killed));
    for (const QString &name : mine)
        EXPECT_EQ(readAll(dir.filePath(name)), QByteArray("mine")) << name.toStdString();
    // The leftover of other.json must have survived the removal made for store.json.
    EXPECT_EQ(
        leftoverTemporaryFiles(dir.path(), [](const QString &name) { return name == QLatin1String("other.json"); })
            .size(),
        1);
    EXPECT_EQ(readAll(target), QByteArray("old"));
}

TEST(AtomicFile, AsideCopiesAreCappedAndTheOldestGoFirst)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Downloads.json"));
    for (int round = 0; round < kMaximumAsideCopies + 3; ++round) {
        writeFileAtomically(file, "{unreadable " + QByteArray::number(round));
        replaceUnreadableFile(file, QByteArray("[]"));
    }
    const QStringList copies = asideCopies(file);
    ASSERT_EQ(copies.size(), kMaximumAsideCopies);
    // Copies are listed oldest first. Three rounds more than the cap are made, so rounds 0, 1 and
    // 2 are pruned and the copy at index 0 holds "{unreadable 3".
    for (int index = 0; index < kMaximumAsideCopies; ++index)
        EXPECT_EQ(readAll(copies.at(index)), "{unreadable " + QByteArray::number(index + 3));
    EXPECT_EQ(readAll(file), QByteArray("[]"));
    // The suffix has the form of an uppercase UUID. The \A and \z anchors make the pattern cover
    // the whole name, so nothing may precede or follow it.
    for (const QString &copy : copies)
        EXPECT_TRUE(QFileInfo(copy).fileName().contains(QRegularExpression(
            QStringLiteral("\\ADownloads\\.json\\.unreadable-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\z"))));
}

// A file that only failed to be replaced stays where its store reads it, and the copies kept
// before are all still there: none is pruned for a replacement that did not happen.
TEST(AtomicFile, AnUnreadableFileWhoseReplacementFailsIsPutBack)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Downloads.json"));
    // Fills the copies up to the cap, so that one more successful replacement would have to prune
    // the oldest.
    for (int round = 0; round < kMaximumAsideCopies; ++round) {
        writeFileAtomically(file, "{earlier " + QByteArray::number(round));
        replaceUnreadableFile(file, QByteArray("[]"));
    }
    const QStringList earlier = asideCopies(file);
    ASSERT_EQ(earlier.size(), kMaximumAsideCopies);
    writeFileAtomically(file, QByteArray("{not json"));
    // In a child under a 16-byte file size limit, so the write is cut short.
    const auto replaceUnderLimit = [&file] {
        // The default action of SIGXFSZ ends the process. With the signal ignored, a write past
        // the limit fails with EFBIG instead, and that error can reach the catch below.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit size{};
        size.rlim_cur = size.rlim_max = 16;
        ::setrlimit(RLIMIT_FSIZE, &size);
        // The exit status tells the outcomes apart: 0 for the expected EFBIG, 2 for another
        // FileError, 1 when the replacement did not throw.
        try {
            replaceUnreadableFile(file, QByteArray(4096, '['));
        } catch (const FileError &error) {
            ::_exit(error.code() == EFBIG ? 0 : 2);
        }
        ::_exit(1);
    };
    // EXPECT_EXIT runs the call in a child process, so the size limit and the ignored signal do
    // not affect the tests that follow.
    EXPECT_EXIT(replaceUnderLimit(), testing::ExitedWithCode(0), "");
    EXPECT_EQ(readAll(file), QByteArray("{not json"));
    EXPECT_EQ(asideCopies(file), earlier);
    // The count is the kept copies plus the file itself. Hidden files are included, so a temporary
    // file left by the failed write would show here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), kMaximumAsideCopies + 1);
}

struct RegularFileCase
{
    const char *name;
    QString item; // created by the test: "file", "big", "folder", "fifo" or nothing
    qint64 limit;
    // Expected result of readRegularFile: the bytes, and an errno value that is 0 on success.
    RegularFileContents whole;
    // Expected result of readRegularFileTail, which differs from the whole reading only when the
    // file is longer than the limit.
    RegularFileContents tail;
};

class RegularFileTest : public testing::TestWithParam<RegularFileCase>
{
};

// Every case returns: a FIFO that no one writes to would block an ordinary open forever.
TEST_P(RegularFileTest, ReadsOnlyRegularFilesUpToTheLimit)
{
    const RegularFileCase &row = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("item"));
    // An item that matches no branch creates nothing, which is how the "missing" case gets its
    // ENOENT.
    if (row.item == QLatin1String("file")) {
        writeFileAtomically(path, QByteArray("0123456789"));
    } else if (row.item == QLatin1String("folder")) {
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("item")));
    } else if (row.item == QLatin1String("fifo")) {
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    EXPECT_EQ(readRegularFile(path, row.limit), row.whole);
    EXPECT_EQ(readRegularFileTail(path, row.limit), row.tail);
}

// The limit is inclusive: the ten-byte file is read whole at 10. At 4 the whole reading fails with
// EFBIG and gives no partial bytes, while the tail reading succeeds with the last four, "6789".
INSTANTIATE_TEST_SUITE_P(
    Items, RegularFileTest,
    testing::Values(
        RegularFileCase{
            "file", QStringLiteral("file"), 10, {QByteArray("0123456789"), 0}, {QByteArray("0123456789"), 0}},
        RegularFileCase{"file_over_the_limit", QStringLiteral("file"), 4, {{}, EFBIG}, {QByteArray("6789"), 0}},
        RegularFileCase{"missing", QString(), 10, {{}, ENOENT}, {{}, ENOENT}},
        RegularFileCase{"folder", QStringLiteral("folder"), 10, {{}, EISDIR}, {{}, EISDIR}},
        RegularFileCase{"fifo", QStringLiteral("fifo"), 10, {{}, EINVAL}, {{}, EINVAL}}),
    CaseName());

TEST(RegularFile, CharacterDeviceIsRefusedNotReadForever)
{
    // A device reports no useful size, so a size check alone would not stop this. It has to be
    // refused for its type, with the same EINVAL as a FIFO.
    EXPECT_EQ(readRegularFile(QStringLiteral("/dev/zero"), 1024).error, EINVAL);
}

// The program's own files are read without following a link at their name; others may be links.
TEST(RegularFile, ALinkIsFollowedOnlyWhenAsked)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target"));
    const QString link = dir.filePath(QStringLiteral("link"));
    writeFileAtomically(target, QByteArray("outside"));
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_EQ(readRegularFile(link, 64), (RegularFileContents{QByteArray("outside"), 0}));
    // Refusing concerns a link as the last part of the path, and gives ELOOP with no bytes even
    // though the target is readable.
    EXPECT_EQ(readRegularFile(link, 64, FinalLink::Refuse), (RegularFileContents{{}, ELOOP}));
    EXPECT_EQ(readRegularFileTail(link, 64, FinalLink::Refuse), (RegularFileContents{{}, ELOOP}));
}

TEST(AtomicFile, OwnerOnlyFolderSetsModeOnWhatItCreates)
{
    QTemporaryDir dir;
    // QTemporaryDir makes its folder 0700. Widening it first lets the later 0755 check prove that
    // a folder that already existed keeps its mode.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString deep = dir.filePath(QStringLiteral("a/b/c"));
    createOwnerOnlyFolder(deep);
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("a"))), 0700u);
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("a/b"))), 0700u);
    EXPECT_EQ(modeOf(deep), 0700u);
    EXPECT_EQ(modeOf(dir.path()), 0755u);
    createOwnerOnlyFolder(deep); // already there: fine

    writeFileAtomically(dir.filePath(QStringLiteral("plain")), QByteArray("x"));
    // A regular file in the way is an error, both as the folder itself and as a parent of it.
    EXPECT_THROW(createOwnerOnlyFolder(dir.filePath(QStringLiteral("plain"))), FileError);
    EXPECT_THROW(createOwnerOnlyFolder(dir.filePath(QStringLiteral("plain/sub"))), FileError);
}

TEST(DataFolder, NamesTheFolderAndCreatesNothing)
{
    const QString release = dataFolder(false);
    const QString development = dataFolder(true);
    EXPECT_TRUE(release.endsWith(QStringLiteral("/Corbelan")));
    EXPECT_TRUE(development.endsWith(QStringLiteral("/Corbelan-Development")));
    EXPECT_EQ(QFileInfo(release).path(), applicationSupportFolder());
    EXPECT_FALSE(QFileInfo::exists(development));
}

TEST(Sha256, MatchesTheStandardVectors)
{
    EXPECT_EQ(sha256Hex(QByteArray("abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // Empty input has a digest of its own, and is neither an error nor an empty string.
    EXPECT_EQ(sha256Hex(QByteArray()),
              QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    // FIPS 180-4's two-block message.
    EXPECT_EQ(sha256Hex(QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              QStringLiteral("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"));
}

TEST(Sha256, StreamsFiles)
{
    QTemporaryDir dir;
    const QString million = dir.filePath(QStringLiteral("million"));
    // FIPS 180-4's long-message vector.
    writeFileAtomically(million, QByteArray(qsizetype{1000} * 1000, 'a'));
    EXPECT_EQ(sha256HexOfFile(million),
              QStringLiteral("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"));

    // Several read chunks with a ragged end hash the same as the bytes in one piece.
    QByteArray large(3 * 1024 * 1024 + 5, '\0');
    // The pattern repeats every 251 bytes (0, 131, 11, ...), a length that does not divide a power
    // of two, so chunks of such a size differ from each other and a swapped or repeated one
    // changes the hash.
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>((i * 131) % 251);
    const QString largePath = dir.filePath(QStringLiteral("large"));
    writeFileAtomically(largePath, large);
    EXPECT_EQ(sha256HexOfFile(largePath), sha256Hex(large));

    // A callback that returns true stops the hashing and gives nullopt, which keeps a cancelled
    // run distinct from a file that cannot be read, which throws.
    EXPECT_EQ(sha256HexOfFile(largePath, [] { return true; }), std::nullopt);
    EXPECT_THROW((void)sha256HexOfFile(dir.filePath(QStringLiteral("missing"))), FileError);
}

} // namespace
} // namespace corbelan

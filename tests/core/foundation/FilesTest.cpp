#include "foundation/AtomicFile.h"
#include "foundation/DataFolder.h"
#include "foundation/Sha256.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace corbelan {
namespace {

mode_t modeOf(const QString &path)
{
    struct stat info
    {
    };
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << qPrintable(path);
    return info.st_mode & 07777;
}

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
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    writeFileAtomically(path, QByteArray("new"), kOwnerReadWrite);
    EXPECT_EQ(readAll(path), QByteArray("new"));
    EXPECT_EQ(modeOf(path), 0600u);
}

TEST(AtomicFile, DefaultModeFollowsTheUmask)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("checks.json"));
    const mode_t mask = ::umask(022);
    writeFileAtomically(path, QByteArray("x"));
    ::umask(mask);
    EXPECT_EQ(modeOf(path), 0644u);
}

TEST(AtomicFile, FailureLeavesNothingBehind)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/file"));
    EXPECT_THROW(writeFileAtomically(path, QByteArray("x")), FileError);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST(AtomicFile, OwnerOnlyFolderSetsModeOnWhatItCreates)
{
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString deep = dir.filePath(QStringLiteral("a/b/c"));
    createOwnerOnlyFolder(deep);
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("a"))), 0700u);
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("a/b"))), 0700u);
    EXPECT_EQ(modeOf(deep), 0700u);
    EXPECT_EQ(modeOf(dir.path()), 0755u);
    createOwnerOnlyFolder(deep); // already there: fine

    writeFileAtomically(dir.filePath(QStringLiteral("plain")), QByteArray("x"));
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
    writeFileAtomically(million, QByteArray(1000 * 1000, 'a'));
    EXPECT_EQ(sha256HexOfFile(million),
              QStringLiteral("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"));

    // Several read chunks with a ragged end hash the same as the bytes in one piece.
    QByteArray large(3 * 1024 * 1024 + 5, '\0');
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>((i * 131) % 251);
    const QString largePath = dir.filePath(QStringLiteral("large"));
    writeFileAtomically(largePath, large);
    EXPECT_EQ(sha256HexOfFile(largePath), sha256Hex(large));

    EXPECT_EQ(sha256HexOfFile(largePath, [] { return true; }), std::nullopt);
    EXPECT_THROW((void)sha256HexOfFile(dir.filePath(QStringLiteral("missing"))), FileError);
}

} // namespace
} // namespace corbelan

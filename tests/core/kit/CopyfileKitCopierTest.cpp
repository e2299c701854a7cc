/*
 * Runs CopyfileKitCopier on real files in a temporary folder and checks what arrives: bytes,
 * links, modes, progress totals and errors. A copy reports its running byte total to a callback,
 * whose answer decides whether it goes on; returning false ends it with a KitCopyError. The
 * open-file variant takes a descriptor and also hands the bytes it reads to a second callback. The
 * last test covers KitPayloadSize, which adds up the bytes of a file or tree and gives no value
 * for a missing path or a tree with too many entries.
 */
#include "kit/CopyfileKitCopier.h"

#include "KitFixtures.h"
#include "kit/KitCopyError.h"
#include "kit/KitPayloadSize.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corbelan {
namespace {

using kittest::linkTarget;
using kittest::patterned;
using kittest::readBytes;
using kittest::writeBytes;

// GoogleTest builds a new fixture for each test, so the same names such as "src" and "copy" can be
// used again without meeting files of an earlier test.
class CopyfileKitCopierTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_folder.filePath(name); }

    // Deletes the folder with its contents on destruction. That needs write permission on the
    // sub-folders, which is why a test that makes folders read-only gives the permission back at
    // its end.
    QTemporaryDir m_folder;
    CopyfileKitCopier m_copier;
};

TEST_F(CopyfileKitCopierTest, CopiesATreeWithLinksAsLinksModesAndProgressOfFinishedFiles)
{
    // Sizes that span several chunks, one empty file, a hidden file and a nested folder.
    const QList<QPair<QString, qsizetype>> files = {{QStringLiteral("a.bin"), 9 * 1024 * 1024 + 3},
                                                    {QStringLiteral("empty"), 0},
                                                    {QStringLiteral(".hidden"), 17},
                                                    {QStringLiteral("sub/deeper/b.bin"), 70000}};
    // Sums regular files only: 9,437,187 + 0 + 17 + 70,000 = 9,507,204 bytes. The two links made
    // below are left out on purpose.
    qint64 total = 0;
    // The index is also passed to patterned() when the copies are checked, so both loops must use
    // the same number for the same file.
    for (int index = 0; index < files.size(); ++index) {
        writeBytes(path(QStringLiteral("src/") + files[index].first), patterned(files[index].second, index));
        total += files[index].second;
    }
    // The link's text is relative to src/sub. Copied unchanged, it names copy/a.bin from within
    // the copy, so the new tree does not point back into the source.
    ASSERT_EQ(::symlink("../a.bin", QFile::encodeName(path(QStringLiteral("src/sub/to-a"))).constData()), 0);
    // A link whose target does not exist: a copier that followed links would fail here.
    ASSERT_EQ(::symlink("/nowhere/at/all", QFile::encodeName(path(QStringLiteral("src/dangling"))).constData()), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path(QStringLiteral("src/sub/deeper/b.bin"))).constData(), 0751), 0);
    // Has to come after b.bin is written, since an ordinary user cannot create files in a 0555
    // folder. The copier faces the same order: it must fill the new folder before giving it this
    // mode.
    ASSERT_EQ(::chmod(QFile::encodeName(path(QStringLiteral("src/sub/deeper"))).constData(), 0555), 0);

    QList<qint64> reports;
    m_copier.copy(path(QStringLiteral("src")), path(QStringLiteral("copy")), [&](qint64 bytes) {
        reports << bytes;
        return true;
    });

    for (int index = 0; index < files.size(); ++index)
        EXPECT_EQ(readBytes(path(QStringLiteral("copy/") + files[index].first)), patterned(files[index].second, index))
            << files[index].first.toStdString();
    EXPECT_EQ(linkTarget(path(QStringLiteral("copy/sub/to-a"))), linkTarget(path(QStringLiteral("src/sub/to-a"))));
    // isSymLink() looks at the link itself, whereas exists() would follow it and answer false for
    // this dangling one.
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("copy/dangling"))).isSymLink());
    EXPECT_EQ(QFileInfo(path(QStringLiteral("copy/sub/deeper/b.bin"))).permissions(),
              QFileInfo(path(QStringLiteral("src/sub/deeper/b.bin"))).permissions());
    EXPECT_EQ(QFileInfo(path(QStringLiteral("copy/sub/deeper"))).permissions(),
              QFileInfo(path(QStringLiteral("src/sub/deeper"))).permissions());
    EXPECT_EQ(QFileInfo(path(QStringLiteral("copy/a.bin"))).lastModified(),
              QFileInfo(path(QStringLiteral("src/a.bin"))).lastModified());

    // Never decreasing, and it ends at the regular files' bytes: links add nothing.
    ASSERT_FALSE(reports.isEmpty());
    // is_sorted accepts equal neighbours, which occur because a finished file repeats the total of
    // its last data report.
    EXPECT_TRUE(std::is_sorted(reports.cbegin(), reports.cend()));
    EXPECT_EQ(reports.last(), total);
    ::chmod(QFile::encodeName(path(QStringLiteral("src/sub/deeper"))).constData(), 0755);
    ::chmod(QFile::encodeName(path(QStringLiteral("copy/sub/deeper"))).constData(), 0755);
}

TEST_F(CopyfileKitCopierTest, AfterEachFinishedFileProgressEqualsTheSizesOfTheFinishedFiles)
{
    // Files below one chunk report once each, when they finish.
    const QList<qsizetype> sizes = {1000, 2000, 3000, 4000};
    for (int index = 0; index < sizes.size(); ++index)
        writeBytes(path(QStringLiteral("src/f%1").arg(index)), patterned(sizes[index], index));
    QList<qint64> reports;
    m_copier.copy(path(QStringLiteral("src")), path(QStringLiteral("copy")), [&](qint64 bytes) {
        reports << bytes;
        return true;
    });
    // Each file gives one data report and one finished report with the same running total.
    QList<qint64> finished;
    // Drops repeated neighbours: 1000, 1000, 3000, 3000 becomes 1000, 3000. This works because no
    // file here is empty, so each finished file raises the total.
    for (qint64 report : std::as_const(reports)) {
        if (finished.isEmpty() || finished.last() != report)
            finished << report;
    }
    ASSERT_EQ(finished.size(), sizes.size());
    // Whatever the directory order, each step adds exactly one of the files' sizes.
    QList<qint64> steps;
    // Turns totals back into file sizes. Totals of 3000, 4000, 8000, 10000 give steps 3000, 1000,
    // 4000, 2000, which sort to the four sizes.
    for (int index = 0; index < finished.size(); ++index)
        steps << finished[index] - (index == 0 ? 0 : finished[index - 1]);
    std::sort(steps.begin(), steps.end());
    EXPECT_EQ(steps, (QList<qint64>{1000, 2000, 3000, 4000}));
}

TEST_F(CopyfileKitCopierTest, SingleFilesAndLinksAtTheTop)
{
    writeBytes(path(QStringLiteral("one.bin")), patterned(5000, 3));
    ASSERT_EQ(::symlink("one.bin", QFile::encodeName(path(QStringLiteral("link"))).constData()), 0);
    // No byte count can be -1, so a copy that never reports cannot pass the check below.
    qint64 last = -1;
    m_copier.copy(path(QStringLiteral("one.bin")), path(QStringLiteral("two.bin")), [&](qint64 bytes) {
        last = bytes;
        return true;
    });
    EXPECT_EQ(last, 5000);
    EXPECT_EQ(readBytes(path(QStringLiteral("two.bin"))), patterned(5000, 3));

    // The source link itself is copied, not the file it names.
    m_copier.copy(path(QStringLiteral("link")), path(QStringLiteral("link-copy")), {});
    // The copy above was given an empty callback, so progress is optional. The link's text is
    // compared as stored, still relative.
    EXPECT_EQ(linkTarget(path(QStringLiteral("link-copy"))), QStringLiteral("one.bin"));
}

TEST_F(CopyfileKitCopierTest, FailuresCarryTheErrorNameAndPath)
{
    writeBytes(path(QStringLiteral("one.bin")), patterned(5000, 3));
    writeBytes(path(QStringLiteral("existing")), "keep me");
    // The target does not exist. Opening this link for creation and following it would make a new
    // file "elsewhere", which the last check of the test rules out.
    ASSERT_EQ(::symlink("elsewhere", QFile::encodeName(path(QStringLiteral("existing-link"))).constData()), 0);

    struct Case
    {
        const char *name;
        QString source;
        QString destination;
        KitCopyError expected;
    };
    // The expected path is the destination in all four cases, even where it is the source that is
    // gone; there ENOENT comes with the path of "new".
    const Case cases[] = {
        {"existing file", path(QStringLiteral("one.bin")), path(QStringLiteral("existing")),
         KitCopyError(EEXIST, path(QStringLiteral("existing")), false)},
        {"existing link is not followed", path(QStringLiteral("one.bin")), path(QStringLiteral("existing-link")),
         KitCopyError(EEXIST, path(QStringLiteral("existing-link")), false)},
        {"vanished source", path(QStringLiteral("gone")), path(QStringLiteral("new")),
         KitCopyError(ENOENT, path(QStringLiteral("new")), false)},
        {"missing destination folder", path(QStringLiteral("one.bin")), path(QStringLiteral("no/such/new")),
         KitCopyError(ENOENT, path(QStringLiteral("no/such/new")), false)},
    };
    for (const Case &test : cases) {
        // Caught by hand instead of with EXPECT_THROW, because the error's value is compared too.
        // A case that throws nothing is recorded and the loop goes on to the next.
        try {
            m_copier.copy(test.source, test.destination, [](qint64) { return true; });
            ADD_FAILURE() << test.name << ": no error";
        } catch (const KitCopyError &error) {
            EXPECT_EQ(error, test.expected) << test.name << ": " << error.what();
        }
    }
    EXPECT_EQ(readBytes(path(QStringLiteral("existing"))), "keep me");
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("elsewhere"))));
}

TEST_F(CopyfileKitCopierTest, AStopAtTheFirstReportThrowsCancelledAndLeavesNoHalfFile)
{
    // 20 MiB spans several chunks, so the first report comes while most of the file is still to be
    // copied.
    writeBytes(path(QStringLiteral("src/big.bin")), patterned(20 * 1024 * 1024, 1));
    int calls = 0;
    try {
        m_copier.copy(path(QStringLiteral("src")), path(QStringLiteral("copy")), [&](qint64) {
            ++calls;
            return false;
        });
        ADD_FAILURE() << "no error";
    } catch (const KitCopyError &error) {
        EXPECT_EQ(error, KitCopyError::cancelledByPerson());
        EXPECT_EQ(error.code(), ECANCELED);
        // A stop concerns no particular file, so the error has no path, unlike the failures in the
        // test above.
        EXPECT_EQ(error.path(), std::nullopt);
        EXPECT_TRUE(error.cancelled());
    }
    // Once the callback has said stop it must not be asked again.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("copy/big.bin"))));
}

// An open file is copied whole whatever its offset, every byte it reads is handed over before it
// is written, its mode goes with it, and an existing destination or a stop leaves no file of ours.
TEST_F(CopyfileKitCopierTest, AnOpenFileIsCopiedWholeAndEveryByteReadIsHandedOver)
{
    // 3,145,739 bytes. The number is odd, so the file cannot be a whole number of even-sized
    // chunks and a short last piece is covered too.
    const QByteArray bytes = patterned(3 * 1024 * 1024 + 11, 4);
    writeBytes(path(QStringLiteral("package.pkg")), bytes);
    ASSERT_EQ(::chmod(QFile::encodeName(path(QStringLiteral("package.pkg"))).constData(), 0640), 0);
    const int source = ::open(QFile::encodeName(path(QStringLiteral("package.pkg"))).constData(), O_RDONLY);
    ASSERT_GE(source, 0);
    // Puts the offset at the end of the file, where a copier that read on from the current
    // position would find no bytes at all.
    ASSERT_EQ(::lseek(source, 0, SEEK_END), bytes.size());

    // Appends the pieces in the order they arrive, so comparing it with the source shows any gap,
    // repeat or change of order.
    QByteArray handed;
    qint64 last = 0;
    m_copier.copyOpenFile(
        source, path(QStringLiteral("copy.pkg")), [&](QByteArrayView piece) { handed += piece; },
        [&](qint64 copied) {
            last = copied;
            return true;
        });
    EXPECT_EQ(handed, bytes);
    EXPECT_EQ(readBytes(path(QStringLiteral("copy.pkg"))), bytes);
    EXPECT_EQ(last, bytes.size());
    EXPECT_EQ(QFileInfo(path(QStringLiteral("copy.pkg"))).permissions(),
              QFileInfo(path(QStringLiteral("package.pkg"))).permissions());

    writeBytes(path(QStringLiteral("existing.pkg")), "keep me");
    // Both callbacks are empty, which is allowed. The same descriptor is used for all three
    // copies, and the caller still owns it afterwards: the test closes it itself.
    EXPECT_THROW(m_copier.copyOpenFile(source, path(QStringLiteral("existing.pkg")), {}, {}), KitCopyError);
    EXPECT_EQ(readBytes(path(QStringLiteral("existing.pkg"))), "keep me");
    EXPECT_THROW(m_copier.copyOpenFile(source, path(QStringLiteral("stopped.pkg")), {}, [](qint64) { return false; }),
                 KitCopyError);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("stopped.pkg"))));
    ::close(source);
}

TEST(KitPayloadSizeTest, SizesFilesAndTreesUpToTheEntryLimit)
{
    QTemporaryDir folder(kittest::memoryTemplate());
    const QString root = folder.path();
    QDir().mkpath(root + QStringLiteral("/empty"));
    kittest::writeBytes(root + QStringLiteral("/single"), patterned(12345, 0));
    // An empty folder has the size 0, while a missing path has no size. Callers must keep the two
    // apart.
    EXPECT_EQ(KitPayloadSize::of(root + QStringLiteral("/empty")), 0);
    EXPECT_EQ(KitPayloadSize::of(root + QStringLiteral("/single")), 12345);
    EXPECT_EQ(KitPayloadSize::of(root + QStringLiteral("/missing")), std::nullopt);

    // 50,000 entries: a sub-folder, links, and files of which a few hold bytes.
    const QString tree = root + QStringLiteral("/tree");
    QDir().mkpath(tree + QStringLiteral("/sub"));
    kittest::writeBytes(tree + QStringLiteral("/sub/a"), patterned(700, 1));
    kittest::writeBytes(tree + QStringLiteral("/.b"), patterned(300, 2));
    // Following this link would count the contents of /usr; it should add one entry and no bytes.
    ASSERT_EQ(::symlink("/usr", QFile::encodeName(tree + QStringLiteral("/usr-link")).constData()), 0);
    // Starts at 4 because sub, sub/a, .b and usr-link are there already: 4 + 49,996 files = 50,000
    // entries, exactly the limit.
    for (int index = 4; index < 50000; ++index) {
        const int fd = ::open(QFile::encodeName(tree + QStringLiteral("/f%1").arg(index)).constData(),
                              O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    // 700 + 300 bytes: the nested and the hidden file count, the link and the empty files add
    // nothing.
    EXPECT_EQ(KitPayloadSize::of(tree), 1000);
    // A link to the tree is followed at the top.
    ASSERT_EQ(::symlink("tree", QFile::encodeName(root + QStringLiteral("/tree-link")).constData()), 0);
    // The tree is already at its limit, so this also shows that the link leading to it is not
    // counted as an entry.
    EXPECT_EQ(KitPayloadSize::of(root + QStringLiteral("/tree-link")), 1000);

    // Entry 50,001 is empty, so it is the number of entries and not of bytes that goes over. The
    // result is then no value at all, not the sum reached so far.
    const int fd = ::open(QFile::encodeName(tree + QStringLiteral("/one-more")).constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(KitPayloadSize::of(tree), std::nullopt);
}

} // namespace
} // namespace corbelan

/*
 * Runs walkFileTree over a small real folder and checks which entries reach the callback, at what
 * depth, and which outcome the walk returns. The fixture builds the same tree for each test, and
 * its walk() gathers the entries into a map that tests compare whole or by size. Tests that look
 * at order, file details or another root call walkFileTree themselves. An outcome holds the reason
 * for the end and, where a folder could not be read, its path and errno value.
 */
#include "foundation/FileTreeWalk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

namespace corbelan {
namespace {

using End = FileTreeWalkOutcome::End;

// a/b/c.txt, file.txt, .hidden/x, and a link to a: seven entries, three levels deep.
class FileTreeWalkTest : public testing::Test
{
protected:
    // Folders come before files, because opening a QFile does not create missing parents. A failed
    // assertion inside write() leaves only write(), but GoogleTest still skips the test body once
    // SetUp has recorded a fatal failure.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(QDir(root()).mkpath(QStringLiteral("a/b")));
        ASSERT_TRUE(QDir(root()).mkpath(QStringLiteral(".hidden")));
        write(QStringLiteral("a/b/c.txt"), "three");
        write(QStringLiteral("file.txt"), "one");
        write(QStringLiteral(".hidden/x"), "x");
        // The target is relative, so it is resolved from the folder holding the link and leads to
        // this tree's own a.
        ASSERT_EQ(::symlink("a", QFile::encodeName(root() + QStringLiteral("/link")).constData()), 0);
    }

    [[nodiscard]] QString root() const { return m_folder.path(); }

    void write(const QString &relative, const QByteArray &bytes) const
    {
        QFile file(root() + QLatin1Char('/') + relative);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Every entry met, by its path inside the root, with its depth.
    std::map<QByteArray, int> walk(const FileTreeWalkRules &rules, FileTreeWalkOutcome *outcome = nullptr) const
    {
        std::map<QByteArray, int> met;
        const FileTreeWalkOutcome result = walkFileTree(root(), rules, [&](const FileTreeEntry &entry) {
            // emplace reports false in second when the path is already in the map, which is how an
            // entry met twice shows up.
            EXPECT_TRUE(met.emplace(entry.relativePath, entry.depth).second) << "met twice: " << entry.path.data();
            EXPECT_EQ(entry.path, QFile::encodeName(root()) + '/' + entry.relativePath);
            // Returning true lets the walk go on, so only the rules or an error can end it early
            // here.
            return true;
        });
        if (outcome != nullptr)
            *outcome = result;
        return met;
    }

private:
    // Deletes the tree when the fixture is destroyed, and GoogleTest creates a new fixture for
    // each test.
    QTemporaryDir m_folder;
};

TEST_F(FileTreeWalkTest, MeetsEveryEntryOnceAndNeverEntersALink)
{
    FileTreeWalkOutcome outcome;
    const std::map<QByteArray, int> met = walk({.maximumEntries = 100}, &outcome);
    // A default outcome stands for a finished walk with no path and no error to report.
    EXPECT_EQ(outcome, FileTreeWalkOutcome{});
    // The link itself is listed, but there is no "link/b": its target was not walked a second time
    // under that name.
    const std::map<QByteArray, int> expected = {{"a", 1},       {"a/b", 2},       {"a/b/c.txt", 3}, {"file.txt", 1},
                                                {".hidden", 1}, {".hidden/x", 2}, {"link", 1}};
    EXPECT_EQ(met, expected);
}

TEST_F(FileTreeWalkTest, ReportsDetailsWithoutFollowingLinks)
{
    std::map<QByteArray, struct stat> details;
    (void)walkFileTree(root(), {.maximumEntries = 100}, [&](const FileTreeEntry &entry) {
        EXPECT_TRUE(entry.status.has_value()) << entry.path.data();
        EXPECT_TRUE(entry.onRootFileSystem) << entry.path.data();
        if (entry.status)
            details[entry.relativePath] = *entry.status;
        return true;
    });
    // The status describes the link and not the folder it points to; details taken through the
    // link would show a directory.
    EXPECT_TRUE(S_ISLNK(details["link"].st_mode));
    EXPECT_TRUE(S_ISDIR(details["a"].st_mode));
    EXPECT_TRUE(S_ISREG(details["a/b/c.txt"].st_mode));
    // The five bytes of "three", written in SetUp.
    EXPECT_EQ(details["a/b/c.txt"].st_size, 5);
}

// Shallow entries come first: a search stopped at its first match finds the nearest one.
TEST_F(FileTreeWalkTest, MeetsShallowEntriesFirstAndStopsWhenAsked)
{
    QList<int> depths;
    const FileTreeWalkOutcome outcome = walkFileTree(root(), {.maximumEntries = 100}, [&](const FileTreeEntry &entry) {
        depths << entry.depth;
        // The refused entry itself has already been recorded. The other entry of depth 2,
        // .hidden/x, may come before or after it, so the checks below count only depths 1 and 3.
        return entry.relativePath != "a/b";
    });
    EXPECT_EQ(outcome.end, End::Stopped);
    EXPECT_TRUE(std::is_sorted(depths.cbegin(), depths.cend()));
    EXPECT_EQ(depths.count(3), 0) << "nothing is met after the walk stopped at a/b";
    EXPECT_EQ(depths.count(1), 4);
}

TEST_F(FileTreeWalkTest, RulesBoundWhatIsMet)
{
    struct Case
    {
        const char *name;
        FileTreeWalkRules rules;
        End end;
        std::size_t met;
    };
    // The counts follow from the tree: a, file.txt, .hidden and link make 4 at the first level,
    // a/b and .hidden/x bring it to 6, and a/b/c.txt to 7. Skipping hidden names removes .hidden
    // and what it holds, leaving 5. With a bound of 6 those six are still delivered and the
    // seventh ends the walk.
    const Case cases[] = {
        {"exactly the bound", {.maximumEntries = 7}, End::Finished, 7},
        {"one over the bound", {.maximumEntries = 6}, End::TooManyEntries, 6},
        {"no entries allowed", {.maximumEntries = 0}, End::TooManyEntries, 0},
        {"hidden names are not counted", {.maximumEntries = 5, .skipHidden = true}, End::Finished, 5},
        {"one level", {.maximumEntries = 100, .maximumDepth = 1}, End::Finished, 4},
        {"two levels", {.maximumEntries = 100, .maximumDepth = 2}, End::Finished, 6},
        // Its own walk never leaves a temporary folder's file system.
        {"one file system", {.maximumEntries = 100, .sameFileSystem = true}, End::Finished, 7},
    };
    for (const Case &c : cases) {
        FileTreeWalkOutcome outcome;
        const std::map<QByteArray, int> met = walk(c.rules, &outcome);
        EXPECT_EQ(outcome.end, c.end) << c.name;
        EXPECT_EQ(met.size(), c.met) << c.name;
        if (c.rules.skipHidden) {
            EXPECT_FALSE(met.contains(".hidden")) << c.name;
            EXPECT_FALSE(met.contains(".hidden/x")) << c.name;
        }
        // Rows that set no depth are checked against the default, which must therefore be at least
        // 3.
        for (const auto &[path, depth] : met)
            EXPECT_LE(depth, c.rules.maximumDepth) << c.name << ": " << path.data();
    }
}

TEST_F(FileTreeWalkTest, TheRootAloneMayBeALinkAndMustBeAFolder)
{
    const QString linkToA = root() + QStringLiteral("/link");
    std::map<QByteArray, int> met;
    EXPECT_EQ(walkFileTree(linkToA, {.maximumEntries = 100},
                           [&](const FileTreeEntry &entry) {
                               met.emplace(entry.relativePath, entry.depth);
                               return true;
                           })
                  .end,
              End::Finished);
    // Paths and depths count from the root as given, so b is at depth 1 here although it is at
    // depth 2 from the temporary folder.
    EXPECT_EQ(met, (std::map<QByteArray, int>{{"b", 1}, {"b/c.txt", 2}}));

    // For roots that cannot be walked: being called at all is the failure.
    const auto never = [](const FileTreeEntry &entry) -> bool {
        ADD_FAILURE() << "met " << entry.path.data();
        return false;
    };
    const QString file = root() + QStringLiteral("/file.txt");
    // The outcome names the root that was passed and the system's error, ENOTDIR for a plain file
    // and ENOENT for a missing path.
    EXPECT_EQ(walkFileTree(file, {.maximumEntries = 100}, never),
              (FileTreeWalkOutcome{End::RootUnreadable, QFile::encodeName(file), ENOTDIR}));
    const QString missing = root() + QStringLiteral("/missing");
    EXPECT_EQ(walkFileTree(missing, {.maximumEntries = 100}, never),
              (FileTreeWalkOutcome{End::RootUnreadable, QFile::encodeName(missing), ENOENT}));
}

TEST_F(FileTreeWalkTest, AFolderThatCannotBeListedIsPassedOverOrEndsTheWalk)
{
    // Permission bits do not stop the superuser from listing a folder, so the case cannot be set
    // up under that account.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser lists every folder";
    const QByteArray a = QFile::encodeName(root() + QStringLiteral("/a"));
    // Without permissions a cannot be listed, yet it is still met as an entry, since that only
    // needs its parent.
    ASSERT_EQ(::chmod(a.constData(), 0), 0);

    FileTreeWalkOutcome outcome;
    const std::map<QByteArray, int> met = walk({.maximumEntries = 100}, &outcome);
    EXPECT_EQ(outcome.end, End::Finished);
    EXPECT_TRUE(met.contains("a"));
    EXPECT_FALSE(met.contains("a/b"));

    // The same folder now ends the walk, and the outcome gives its path and EACCES.
    walk({.maximumEntries = 100, .stopAtUnreadable = true}, &outcome);
    EXPECT_EQ(outcome, (FileTreeWalkOutcome{End::Unreadable, a, EACCES}));
    // Restores access so that the temporary folder can be emptied and removed. The checks since
    // the first chmod are expectations, which do not return early, so this line is reached even
    // when one fails.
    ASSERT_EQ(::chmod(a.constData(), 0700), 0);
}

} // namespace
} // namespace corbelan

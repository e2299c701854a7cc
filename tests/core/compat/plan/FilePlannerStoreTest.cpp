/*
 * Runs the saved-answers store against a real folder inside a temporary directory, checking
 * results, bytes, modes and folder listings. Tests fill the folder either through save() or by
 * writing bytes directly with place(), which is how damaged, oversized or foreign files get there.
 * A load reports trouble as a notice on an otherwise empty result, whereas a save throws. The
 * value save() returns tells whether an unreadable file was set aside to make room for the new
 * answers, so most tests expect false and those starting from a broken file expect true.
 */
#include "compat/plan/FilePlannerStore.h"

#include "compat/plan/PlannerContext.h"
#include "compat/plan/PlannerProgress.h"
#include "compat/plan/PlannerStoreError.h"
#include "foundation/AtomicFile.h"
#include "foundation/DataFolder.h"

#include "CaseName.h"
#include "core/KilledWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/inotify.h>
#endif

namespace corbelan {
namespace {

// Expected when the key or revision of the requested context is unacceptable, as opposed to
// kInvalidState, which is about the file found on disk.
const QString kInvalidContext =
    QStringLiteral("This assessment has no stable model and target. Progress stays in this planner session.");
const QString kInvalidState =
    QStringLiteral("Saved preparation could not be read. No confirmations have been restored.");
const QString kKey = QStringLiteral("v1_detected_MacBookPro11-5_14");
const QString kRevision = QStringLiteral(R"(["12.7.6", "21H1320", ["AMD Radeon R9 M370X"]])");

// Saving and loading with the default revision counts as the same scenario; a test that wants a
// review passes a different revision to one of the two calls.
PlannerContext contextFor(const QString &key, const QString &revision = kRevision)
{
    return {key, revision};
}

// Odd checks are true and even ones false, so answersWith(3) holds task-1 true, task-2 false and
// task-3 true. The mix shows up a load that loses values or keeps only the confirmed ones.
PlannerProgress answersWith(int checks)
{
    PlannerProgress progress;
    progress.deviceRole = MacUse::Primary;
    for (int index = 1; index <= checks; ++index)
        progress.checks.insert(QStringLiteral("task-%1").arg(index), index % 2 == 1);
    return progress;
}

// A saved-answers file as the store lays it out, for editing by hand.
QByteArray savedFile(const QString &key, int checks, int schemaVersion = 1, int progressSchemaVersion = 1,
                     const QString &revision = QStringLiteral("r"))
{
    // Every check is true here, unlike in answersWith().
    QStringList entries;
    for (int index = 1; index <= checks; ++index)
        entries.append(QStringLiteral("\"task-%1\":true").arg(index));
    // The arg() calls must stay in marker order, because each fills the lowest number left: %1,
    // then %2 and %3 together, then %4 and %5. The key and revision go in verbatim, so quotes
    // inside a revision have to arrive already escaped for JSON. The two flags of the progress are
    // left out on purpose of the layout: a load has to cope without them.
    return QStringLiteral(R"({"schemaVersion":%1,"context":{"key":"%2","revision":"%3"},)"
                          R"("progress":{"schemaVersion":%4,"deviceRole":"primary",)"
                          R"("checks":{%5}}})")
        .arg(schemaVersion)
        .arg(key, revision)
        .arg(progressSchemaVersion)
        .arg(entries.join(QLatin1Char(',')))
        .toUtf8();
}

// Uses lstat, so a link would report its own mode and not its target's. The mask drops the file
// type bits: a regular file with st_mode 0100600 gives 0600.
mode_t modeOf(const QString &path)
{
    struct stat info
    {
    };
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << qPrintable(path);
    return info.st_mode & 07777;
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
    return file.readAll();
}

class FilePlannerStoreTest : public ::testing::Test
{
protected:
    QString folder() const { return m_root.filePath(QStringLiteral("Data/Preparation")); }
    QString fileOf(const QString &key) const { return folder() + QLatin1Char('/') + key + QStringLiteral(".json"); }

    // Bypasses the store's own checks, so any name and any bytes can be put in the folder. A file
    // already there under that name is replaced.
    void place(const QString &name, const QByteArray &bytes) const
    {
        createOwnerOnlyFolder(folder());
        writeFileAtomically(folder() + QLatin1Char('/') + name, bytes, kOwnerReadWrite);
    }

    // Hidden and System are included so that dot files and dangling links cannot escape a check
    // for leftovers. Sorting by name puts a scenario file ahead of its preserved copies, whose
    // names extend it.
    QStringList entries() const
    {
        return QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                        QDir::Name);
    }

    // Must be declared before m_store, whose initializer calls folder() and so reads m_root. The
    // directory and its contents go away with the fixture.
    QTemporaryDir m_root;
    FilePlannerStore m_store{folder()};
};

TEST_F(FilePlannerStoreTest, DefaultFolderIsPreparationInTheDataFolder)
{
    EXPECT_EQ(FilePlannerStore::defaultDirectory(false), dataFolder(false) + QStringLiteral("/Preparation"));
    EXPECT_EQ(FilePlannerStore::defaultDirectory(true), dataFolder(true) + QStringLiteral("/Preparation"));
    EXPECT_EQ(FilePlannerStore().directory(), FilePlannerStore::defaultDirectory(false));
    // Asking for the path and constructing a store must not create the folder. The check also
    // relies on the test environment not having one already.
    EXPECT_FALSE(QFileInfo::exists(FilePlannerStore::defaultDirectory(false)));
}

TEST_F(FilePlannerStoreTest, NothingSavedGivesTheEmptyAnswersWithoutANotice)
{
    EXPECT_EQ(m_store.load(contextFor(kKey)), PlannerLoadResult{});
    // Loading must not create the folder as a side effect.
    EXPECT_FALSE(QFileInfo::exists(folder()));
}

TEST_F(FilePlannerStoreTest, SameScenarioIsRestoredExactlyAsSaved)
{
    // Both flags are set to true, away from their defaults, so a flag that is not written would be
    // noticed. A saved reviewRequired comes back without a notice, since the context itself has
    // not changed.
    PlannerProgress progress = answersWith(3);
    progress.unsupportedAcknowledged = true;
    progress.reviewRequired = true;
    EXPECT_FALSE(m_store.save(progress, contextFor(kKey)));
    EXPECT_EQ(m_store.load(contextFor(kKey)), (PlannerLoadResult{progress, std::nullopt, true}));
}

TEST_F(FilePlannerStoreTest, ChangedRevisionRestoresTheAnswersForReview)
{
    const PlannerProgress progress = answersWith(2);
    ASSERT_FALSE(m_store.save(progress, contextFor(kKey, QStringLiteral(R"(["14.5", "23F79", ["A"]])"))));

    const PlannerLoadResult result = m_store.load(contextFor(kKey, QStringLiteral(R"(["15.0", "23F79", ["A"]])")));
    // The answers were saved with reviewRequired false; the load raises it because the revisions
    // differ, and leaves the rest of the progress as it was.
    PlannerProgress expected = progress;
    expected.reviewRequired = true;
    EXPECT_EQ(result.progress, expected);
    EXPECT_TRUE(result.restored);
    EXPECT_EQ(result.notice, QStringLiteral("macOS on this Mac changed from 14.5 to 15.0 since "
                                            "you saved these answers. Your answers are kept. "
                                            "Check they still apply."));
}

TEST_F(FilePlannerStoreTest, FileSavedUnderAnotherKeyIsRestoredForReview)
{
    const QString other = QStringLiteral("v1_manual_iMac19-1_14");
    // Copied by hand from another scenario's file: same revision, different key.
    place(other + QStringLiteral(".json"), savedFile(kKey, 1));
    // The revision "r" matches the file's, so the differing key alone triggers the review. As "r"
    // is not JSON, the notice can only use the general wording.
    const PlannerLoadResult result = m_store.load(contextFor(other, QStringLiteral("r")));
    EXPECT_TRUE(result.restored);
    EXPECT_TRUE(result.progress.reviewRequired);
    EXPECT_EQ(result.notice, QStringLiteral("Something about this Mac or Tessary’s compatibility data changed "
                                            "since you saved these answers. Your answers are kept. Check they "
                                            "still apply."));

    // With both revisions readable and equal, only the compatibility data can have changed.
    place(other + QStringLiteral(".json"), savedFile(kKey, 1, 1, 1, QStringLiteral(R"([\"14.5\", null, []])")));
    EXPECT_EQ(m_store.load(contextFor(other, QStringLiteral(R"(["14.5", null, []])"))).notice,
              QStringLiteral("Tessary’s compatibility information was updated since you saved "
                             "these answers. Your answers are kept. Check they still apply."));
}

struct KeyCase
{
    const char *name;
    // Optional because a context without a key is a separate case from one with an empty key.
    std::optional<std::string> key;
    bool accepted;
};

class PlannerKeyTest : public FilePlannerStoreTest, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(PlannerKeyTest, OnlyListableKeysOfAtMost180CharactersNameAFile)
{
    const KeyCase &row = GetParam();
    PlannerContext context{std::nullopt, kRevision};
    if (row.key)
        context.key = QString::fromStdString(*row.key);
    // The same progress is used for both outcomes, so acceptance depends on the key alone.
    const PlannerProgress progress = answersWith(1);

    if (row.accepted) {
        EXPECT_FALSE(m_store.save(progress, context));
        EXPECT_EQ(entries(), QStringList{*context.key + QStringLiteral(".json")});
        EXPECT_EQ(m_store.savedScenarioCount(), 1);
        EXPECT_EQ(m_store.load(context), (PlannerLoadResult{progress, std::nullopt, true}));
        return;
    }
    try {
        (void)m_store.save(progress, context);
        ADD_FAILURE() << "saved";
    } catch (const PlannerStoreError &error) {
        EXPECT_EQ(error.kind(), PlannerStoreError::Kind::InvalidContext);
        EXPECT_EQ(error.message(), kInvalidContext);
    }
    // Not even the parent folder may appear: the key has to be checked before anything is created
    // on disk.
    EXPECT_FALSE(QFileInfo::exists(m_root.filePath(QStringLiteral("Data"))));
    EXPECT_EQ(m_store.load(context), (PlannerLoadResult{{}, kInvalidContext, false}));
}

// Lengths count the prefix. "v1_manual_" has 10 characters, so 170 more make 180 and 171 make 181;
// "v1_detected_" has 12, so 167 plus the final "9" make 180 and 169 make 181. The trailing newline
// row matters because a regular expression ending in a dollar sign can match just before a final
// newline. A prefix needs at least one character after it.
INSTANTIATE_TEST_SUITE_P(
    Keys, PlannerKeyTest,
    ::testing::Values(KeyCase{"manual_180", "v1_manual_" + std::string(170, 'a'), true},
                      KeyCase{"detected_180", "v1_detected_" + std::string(167, 'Z') + "9", true},
                      KeyCase{"all_allowed_characters", "v1_manual_AZaz09_-", true},
                      KeyCase{"manual_181", "v1_manual_" + std::string(171, 'a'), false},
                      KeyCase{"detected_181", "v1_detected_" + std::string(169, 'a'), false},
                      KeyCase{"dot", "v1_manual_iMac19.1", false}, KeyCase{"slash", "v1_manual_a/b", false},
                      KeyCase{"parent_folder", "..", false}, KeyCase{"trailing_newline", "v1_manual_a\n", false},
                      KeyCase{"non_ascii_letter", "v1_manual_\xc3\xa9", false}, KeyCase{"empty", "", false},
                      KeyCase{"missing", std::nullopt, false},
                      // Keys the listing would never see could never be cleared, so they are not saved.
                      KeyCase{"without_prefix", "iMac19-1_14", false},
                      KeyCase{"other_prefix", "v2_manual_iMac19-1", false},
                      KeyCase{"prefix_alone", "v1_manual_", false}),
    CaseName());

TEST_F(FilePlannerStoreTest, RevisionOfAtMost65536Utf8Bytes)
{
    // 32,768 two-byte characters: within the limit although counted in bytes.
    const QString largest(32768, QChar(u'é'));
    const PlannerProgress progress = answersWith(1);
    EXPECT_FALSE(m_store.save(progress, contextFor(kKey, largest)));
    EXPECT_EQ(m_store.load(contextFor(kKey, largest)), (PlannerLoadResult{progress, std::nullopt, true}));

    // The largest revision takes 32,768 × 2 = 65,536 bytes, so one ASCII character brings it to
    // 65,537, just over the limit.
    const QString oneMore = largest + QLatin1Char('x');
    EXPECT_THROW((void)m_store.save(answersWith(2), contextFor(kKey, oneMore)), PlannerStoreError);
    EXPECT_EQ(m_store.load(contextFor(kKey, oneMore)), (PlannerLoadResult{{}, kInvalidContext, false}));

    // A file edited to carry a longer revision is not trusted.
    place(kKey + QStringLiteral(".json"), savedFile(kKey, 1, 1, 1, QString(65537, QLatin1Char('r'))));
    // The context asked for is valid here and the file is at fault, hence the state message and
    // not the context one.
    EXPECT_EQ(m_store.load(contextFor(kKey)), (PlannerLoadResult{{}, kInvalidState, false}));
}

TEST_F(FilePlannerStoreTest, AtMost32ChecksAreSavedOrRestored)
{
    EXPECT_FALSE(m_store.save(answersWith(32), contextFor(kKey)));
    EXPECT_EQ(m_store.load(contextFor(kKey)).progress, answersWith(32));

    // Taken before the refused save to show that refusal leaves the earlier 32 answers byte for
    // byte in place.
    const QByteArray before = contentsOf(fileOf(kKey));
    try {
        (void)m_store.save(answersWith(33), contextFor(kKey));
        ADD_FAILURE() << "saved";
    } catch (const PlannerStoreError &error) {
        EXPECT_EQ(error.kind(), PlannerStoreError::Kind::InvalidState);
    }
    EXPECT_EQ(contentsOf(fileOf(kKey)), before);

    // The limit has to hold on reading too, as a file edited by hand never passed through save().
    place(kKey + QStringLiteral(".json"), savedFile(kKey, 33));
    EXPECT_EQ(m_store.load(contextFor(kKey)), (PlannerLoadResult{{}, kInvalidState, false}));
}

TEST_F(FilePlannerStoreTest, OnlyLayoutVersionOneIsRestored)
{
    const PlannerContext context = contextFor(kKey, QStringLiteral("r"));
    place(kKey + QStringLiteral(".json"), savedFile(kKey, 1));
    // Shows that the hand-written layout is readable as such, so the refusals below come from the
    // version numbers alone.
    EXPECT_TRUE(m_store.load(context).restored);
    // The outer and the inner version are checked separately: either one being 2 is enough for
    // refusal. Version 0 is refused as well, so this is an exact match and not an upper bound.
    for (const auto &[top, inner] : {std::pair{2, 1}, std::pair{1, 2}, std::pair{0, 0}}) {
        place(kKey + QStringLiteral(".json"), savedFile(kKey, 1, top, inner));
        EXPECT_EQ(m_store.load(context), (PlannerLoadResult{{}, kInvalidState, false})) << top << " " << inner;
    }
    // Saving applies the same rule to the progress it is given, so the store does not write a
    // version it would refuse to load.
    EXPECT_THROW((void)m_store.save(PlannerProgress{2, MacUse::Unknown, {}, false, false}, context), PlannerStoreError);
}

TEST_F(FilePlannerStoreTest, SavedFileWithoutTheFlagsRestoresThemAsFalse)
{
    place(kKey + QStringLiteral(".json"), savedFile(kKey, 2));
    // The revision matches the file's "r"; with another one the load would raise reviewRequired
    // itself and hide what the missing flag turns into.
    const PlannerLoadResult result = m_store.load(contextFor(kKey, QStringLiteral("r")));
    EXPECT_TRUE(result.restored);
    EXPECT_FALSE(result.progress.unsupportedAcknowledged);
    EXPECT_FALSE(result.progress.reviewRequired);
}

TEST_F(FilePlannerStoreTest, UndecodableFileGivesTheDecodingErrorAndIsLeftAlone)
{
    QByteArray edited = savedFile(kKey, 1);
    // Role names are case sensitive. This file is valid JSON with the right versions, so the
    // notice names the offending field, progress.deviceRole, where other unreadable files get the
    // fixed message.
    edited.replace("\"primary\"", "\"Primary\"");
    place(kKey + QStringLiteral(".json"), edited);
    const PlannerLoadResult result = m_store.load(contextFor(kKey, QStringLiteral("r")));
    EXPECT_FALSE(result.restored);
    EXPECT_EQ(result.progress, PlannerProgress{});
    ASSERT_TRUE(result.notice.has_value());
    EXPECT_TRUE(result.notice->contains(QStringLiteral("progress.deviceRole"))) << result.notice->toStdString();
    EXPECT_EQ(contentsOf(fileOf(kKey)), edited);
}

#ifdef __linux__
// Reports whether a file was opened or read since the watch began.
class ReadWatch final
{
public:
    explicit ReadWatch(const QString &path)
        : m_descriptor(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        EXPECT_GE(m_descriptor, 0);
        EXPECT_GE(::inotify_add_watch(m_descriptor, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS), 0);
    }
    ~ReadWatch() { ::close(m_descriptor); }

    // inotify queues events during the system call itself, so nothing is missed by asking later.
    bool sawRead() const
    {
        // Reading takes the events off the queue, so a second call would only report what happened
        // after the first.
        char events[4096];
        return ::read(m_descriptor, events, sizeof events) > 0;
    }

private:
    int m_descriptor;
};
#endif

TEST_F(FilePlannerStoreTest, FileOverTheSizeLimitIsNeverRead)
{
#ifndef __linux__
    GTEST_SKIP() << "needs inotify";
#else
    const PlannerContext context = contextFor(kKey, QStringLiteral("r"));
    QByteArray padded = savedFile(kKey, 1);
    // Trailing spaces are legal JSON whitespace, so the file is brought to exactly 262,144 bytes
    // and still decodes.
    padded.append(QByteArray(FilePlannerStore::kMaximumFileBytes - padded.size(), ' '));
    ASSERT_EQ(padded.size(), 262144);
    place(kKey + QStringLiteral(".json"), padded);
    {
        // Created after place(), so the write itself is not reported. This first watch is also the
        // control: it proves that an ordinary load is seen, without which the EXPECT_FALSE at the
        // end would mean little.
        const ReadWatch watch(fileOf(kKey));
        EXPECT_TRUE(m_store.load(context).restored);
        EXPECT_TRUE(watch.sawRead());
    }

    // One byte more, 262,145, must be refused by size alone, without opening the file.
    padded.append(' ');
    place(kKey + QStringLiteral(".json"), padded);
    const ReadWatch watch(fileOf(kKey));
    EXPECT_EQ(m_store.load(context), (PlannerLoadResult{{}, kInvalidState, false}));
    EXPECT_FALSE(watch.sawRead());
#endif
}

struct UnreadableCase
{
    const char *name;
    QByteArray bytes;
};

class UnreadableFileTest : public FilePlannerStoreTest, public ::testing::WithParamInterface<UnreadableCase>
{
};

TEST_P(UnreadableFileTest, IsPreservedOnceBesideTheNewAnswers)
{
    const QByteArray &unreadable = GetParam().bytes;
    place(kKey + QStringLiteral(".json"), unreadable);
    ASSERT_FALSE(m_store.load(contextFor(kKey)).restored);

    // True reports that the unreadable file was set aside. The load above only detects the
    // problem; the copy is made by the save.
    EXPECT_TRUE(m_store.save(answersWith(1), contextFor(kKey)));
    const QStringList afterFirst = entries();
    ASSERT_EQ(afterFirst.size(), 2) << afterFirst.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(afterFirst.at(0), kKey + QStringLiteral(".json"));
    // The suffix is a UUID in upper case without braces. The anchored pattern has to match the
    // whole name, so extra characters at either end fail.
    const QRegularExpression preservedName(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(kKey)
        + QStringLiteral("\\.json\\.unreadable-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-"
                         "[0-9A-F]{12}")));
    EXPECT_TRUE(preservedName.match(afterFirst.at(1)).hasMatch()) << afterFirst.at(1).toStdString();
    const QString preserved = folder() + QLatin1Char('/') + afterFirst.at(1);
    EXPECT_EQ(contentsOf(preserved), unreadable);
    // The copy may hold the user's answers, so it gets the same owner-only mode as a saved file.
    EXPECT_EQ(modeOf(preserved), 0600u);
    EXPECT_EQ(m_store.load(contextFor(kKey)), (PlannerLoadResult{answersWith(1), std::nullopt, true}));

    // By now the file in place is readable, so this save sets nothing aside and the folder listing
    // stays the same.
    EXPECT_FALSE(m_store.save(answersWith(2), contextFor(kKey)));
    EXPECT_EQ(entries(), afterFirst);
    EXPECT_EQ(contentsOf(preserved), unreadable);
    EXPECT_EQ(m_store.load(contextFor(kKey)).progress, answersWith(2));
}

QByteArray oversizedBytes()
{
    // 786,449 bytes: three times the size limit plus 17, so a copy cut off at the limit or at a
    // whole block would differ. The values run 0, 131, 11 and so on, repeating every 251 bytes. As
    // 262,144 is not a multiple of 251, swapped or repeated blocks would show as well.
    QByteArray bytes(3 * 262144 + 17, '\0');
    for (qsizetype index = 0; index < bytes.size(); ++index)
        bytes[index] = static_cast<char>((index * 131) % 251);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(Contents, UnreadableFileTest,
                         ::testing::Values(UnreadableCase{"broken_json", QByteArray(R"({"schemaVersion": 1, "cont)")},
                                           UnreadableCase{"empty", QByteArray()},
                                           UnreadableCase{"over_the_size_limit", oversizedBytes()},
                                           UnreadableCase{"layout_version_two", savedFile(kKey, 1, 2)}),
                         CaseName());

// A file found unreadable before every save: at most three copies are kept, the newest bytes among
// them, and none is pruned for a save the disk refused.
TEST_F(FilePlannerStoreTest, CopiesOfUnreadableFilesAreCappedAndARefusedSaveKeepsThemAll)
{
    for (int round = 0; round < 10; ++round) {
        // Overwrites the good file left by the previous round, so each of the ten saves finds
        // something new to set aside.
        place(kKey + QStringLiteral(".json"), "{broken " + QByteArray::number(round));
        EXPECT_TRUE(m_store.save(answersWith(1), contextFor(kKey)));
        EXPECT_LE(asideCopies(fileOf(kKey)).size(), kMaximumAsideCopies);
    }
    const QStringList kept = asideCopies(fileOf(kKey));
    ASSERT_EQ(kept.size(), kMaximumAsideCopies);
    // The last entry of asideCopies() is the newest, so pruning must have dropped older ones.
    EXPECT_EQ(contentsOf(kept.last()), QByteArray("{broken 9"));
    EXPECT_EQ(m_store.savedRecordFiles().size(), kMaximumAsideCopies + 1);

    // Ten saves refused by a file size limit below the new file's size.
    place(kKey + QStringLiteral(".json"), QByteArray("{broken 10"));
    const auto refusedSaves = [this] {
        // Going over the file size limit raises SIGXFSZ, which ends the process by default.
        // Ignored, it lets the write fail with an error that the store can turn into a FileError.
        std::signal(SIGXFSZ, SIG_IGN);
        // In bytes. The 10 bytes of "{broken 10" still fit, while the new answers do not.
        const rlimit size{rlim_t(16), rlim_t(16)};
        if (::setrlimit(RLIMIT_FSIZE, &size) != 0)
            ::_exit(3);
        for (int round = 0; round < 10; ++round) {
            try {
                (void)m_store.save(answersWith(1), contextFor(kKey));
                ::_exit(1);
            } catch (const FileError &) {
            }
        }
        ::_exit(0);
    };
    // Runs in a child process, since the lowered limit could not be raised again here by an
    // ordinary user and would break later tests. Exit code 3 means the limit was not set, 1 that a
    // save went through, and 0 that all ten were refused.
    EXPECT_EXIT(refusedSaves(), testing::ExitedWithCode(0), "");
    // Ten refusals must neither prune an old copy nor leave a new one behind, or repeated failures
    // would push out the preserved answers.
    EXPECT_EQ(asideCopies(fileOf(kKey)), kept);
    EXPECT_EQ(contentsOf(fileOf(kKey)), QByteArray("{broken 10"));
    EXPECT_EQ(entries().size(), kMaximumAsideCopies + 1) << entries().join(QLatin1Char(' ')).toStdString();
}

TEST_F(FilePlannerStoreTest, FolderOrLinkInTheFilesPlaceIsAnInvalidState)
{
    // Makes a directory whose name is that of the scenario file. Unlike an unreadable file it is
    // not set aside: the save throws and the directory stays put.
    ASSERT_TRUE(QDir().mkpath(fileOf(kKey)));
    try {
        (void)m_store.save(answersWith(1), contextFor(kKey));
        ADD_FAILURE() << "saved";
    } catch (const PlannerStoreError &error) {
        EXPECT_EQ(error.kind(), PlannerStoreError::Kind::InvalidState);
    }
    EXPECT_TRUE(QFileInfo(fileOf(kKey)).isDir());
    EXPECT_EQ(entries(), QStringList{kKey + QStringLiteral(".json")});
    EXPECT_EQ(m_store.load(contextFor(kKey)), (PlannerLoadResult{{}, kInvalidState, false}));

    // A link is not followed, neither for reading nor for writing.
    const QString elsewhere = m_root.filePath(QStringLiteral("elsewhere.json"));
    // The target holds valid answers, so a load that followed the link would succeed and the check
    // below would catch it.
    writeFileAtomically(elsewhere, savedFile(kKey, 1));
    const QString linked = QStringLiteral("v1_manual_linked");
    ASSERT_TRUE(QFile::link(elsewhere, fileOf(linked)));
    EXPECT_EQ(m_store.load(contextFor(linked, QStringLiteral("r"))), (PlannerLoadResult{{}, kInvalidState, false}));
    EXPECT_THROW((void)m_store.save(answersWith(2), contextFor(linked)), PlannerStoreError);
    EXPECT_EQ(contentsOf(elsewhere), savedFile(kKey, 1));
    EXPECT_TRUE(QFileInfo(fileOf(linked)).isSymLink());
}

TEST_F(FilePlannerStoreTest, ListingSeesOnlyScenarioFilesAndTheirPreservedCopies)
{
    place(kKey + QStringLiteral(".json"), QByteArray("not json"));
    ASSERT_TRUE(m_store.save(answersWith(1), contextFor(kKey)));
    // Near misses: a name without the prefix, a scenario name with a further suffix, and a
    // preserved copy whose suffix is not a UUID.
    const QStringList others{QStringLiteral("iMac19-1_14.json"), QStringLiteral("v1_manual_a.json.bak"),
                             QStringLiteral("v1_manual_a.json.unreadable-123"), QStringLiteral("notes.txt"),
                             QStringLiteral(".hidden")};
    for (const QString &name : others)
        place(name, QByteArray("{}"));
    // This folder and the link below have perfectly good scenario names; only their type keeps
    // them out of the listing.
    ASSERT_TRUE(QDir().mkpath(fileOf(QStringLiteral("v1_manual_folder"))));
    ASSERT_TRUE(QFile::link(fileOf(kKey), fileOf(QStringLiteral("v1_manual_link"))));

    const QStringList files = m_store.savedRecordFiles();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files.at(0), fileOf(kKey));
    EXPECT_TRUE(files.at(1).startsWith(fileOf(kKey) + QStringLiteral(".unreadable-")));
    // Two files but one scenario: preserved copies are listed and removed, yet not counted as
    // scenarios.
    EXPECT_EQ(m_store.savedScenarioCount(), 1);

    EXPECT_EQ(m_store.removeSavedRecords(), 2);
    EXPECT_EQ(m_store.savedScenarioCount(), 0);
    for (const QString &name : others)
        EXPECT_TRUE(QFileInfo::exists(folder() + QLatin1Char('/') + name)) << name.toStdString();
    EXPECT_TRUE(QFileInfo(fileOf(QStringLiteral("v1_manual_folder"))).isDir());
    EXPECT_TRUE(QFileInfo(fileOf(QStringLiteral("v1_manual_link"))).isSymLink());
    EXPECT_EQ(m_store.removeSavedRecords(), 0);
}

// A kill during a save leaves its temporary file with answers inside; the next load and "Clear
// saved scenarios" remove it, and nothing of others.
TEST_F(FilePlannerStoreTest, TemporaryFilesOfKilledSavesAreRemovedAtLoadAndByClearing)
{
    ASSERT_FALSE(m_store.save(answersWith(1), contextFor(kKey)));
    const QString otherKey = QStringLiteral("v1_manual_iMac19-1_14");
    // The result must not be empty, because without a leftover file the removal checks below would
    // pass for no reason.
    ASSERT_FALSE(killDuringAtomicWrite(fileOf(kKey), savedFile(kKey, 2)).isEmpty());
    ASSERT_FALSE(killDuringAtomicWrite(fileOf(otherKey), savedFile(otherKey, 2)).isEmpty());
    // Has the shape of a temporary file, but its base name is not a scenario file, so it must
    // survive both cleanups.
    place(QStringLiteral("notes.txt.AbCdEf"), QByteArray("not ours"));

    // Loading one scenario also clears the leftover of the other key, as the listing on the next
    // line shows.
    EXPECT_EQ(m_store.load(contextFor(kKey)), (PlannerLoadResult{answersWith(1), std::nullopt, true}));
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("notes.txt.AbCdEf"), kKey + QStringLiteral(".json")}));

    ASSERT_FALSE(killDuringAtomicWrite(fileOf(otherKey), savedFile(otherKey, 2)).isEmpty());
    // One, for the saved scenario: the temporary file is removed too but not counted.
    EXPECT_EQ(m_store.removeSavedRecords(), 1);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("notes.txt.AbCdEf")});
}

TEST_F(FilePlannerStoreTest, ListingIsSortedByName)
{
    // Saved out of order, so a listing in order of creation would fail.
    for (const char *key : {"v1_manual_b", "v1_detected_z", "v1_manual_a"})
        ASSERT_FALSE(m_store.save(answersWith(1), contextFor(QString::fromUtf8(key))));
    EXPECT_EQ(m_store.savedRecordFiles(),
              (QStringList{fileOf(QStringLiteral("v1_detected_z")), fileOf(QStringLiteral("v1_manual_a")),
                           fileOf(QStringLiteral("v1_manual_b"))}));
    EXPECT_EQ(m_store.savedScenarioCount(), 3);
}

TEST_F(FilePlannerStoreTest, MissingFolderCountsAndRemovesNothing)
{
    EXPECT_TRUE(m_store.savedRecordFiles().isEmpty());
    EXPECT_EQ(m_store.savedScenarioCount(), 0);
    EXPECT_EQ(m_store.removeSavedRecords(), 0);
    EXPECT_FALSE(QFileInfo::exists(folder()));
}

TEST_F(FilePlannerStoreTest, FolderIsOwnerOnlyAndTheFileOwnerReadWrite)
{
    // With a mask of 0 the modes seen below are those the store asks for, not ones narrowed by the
    // process. The mask is restored before any check, because it applies to the whole process.
    const mode_t mask = ::umask(0);
    const bool saved = m_store.save(answersWith(1), contextFor(kKey));
    ::umask(mask);
    EXPECT_FALSE(saved);
    // The parent folder was created by the same save and must be just as private.
    EXPECT_EQ(modeOf(m_root.filePath(QStringLiteral("Data"))), 0700u);
    EXPECT_EQ(modeOf(folder()), 0700u);
    EXPECT_EQ(modeOf(fileOf(kKey)), 0600u);

    // A wider file left by someone else is narrowed by the next save; an existing folder keeps its
    // mode.
    ASSERT_EQ(::chmod(QFile::encodeName(fileOf(kKey)).constData(), 0644), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0750), 0);
    EXPECT_FALSE(m_store.save(answersWith(2), contextFor(kKey)));
    EXPECT_EQ(modeOf(fileOf(kKey)), 0600u);
    EXPECT_EQ(modeOf(folder()), 0750u);
}

TEST_F(FilePlannerStoreTest, RelativeFolderNamesNoFile)
{
    // A relative folder is refused outright, so answers cannot land wherever the process happens
    // to be running. It is reported like an unusable key.
    FilePlannerStore relative(QStringLiteral("Preparation"));
    EXPECT_THROW((void)relative.save(answersWith(1), contextFor(kKey)), PlannerStoreError);
    EXPECT_EQ(relative.load(contextFor(kKey)), (PlannerLoadResult{{}, kInvalidContext, false}));
}

} // namespace
} // namespace corbelan

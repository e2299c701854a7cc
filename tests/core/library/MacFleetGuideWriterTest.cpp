/*
 * Exports field guides to a temporary folder and checks that a run leaves either a complete folder
 * or, when it fails, nothing at all. The system's `sha256sum` confirms the checksum list
 * independently of the writer's own hashing. Refusals go through one helper that checks both the
 * kind of error and the empty destination. It also accepts a digest function, through which tests
 * alter files or withhold a digest while the writer is at work.
 */
#include "library/MacFleetGuideWriter.h"

#include "CaseName.h"
#include "LibraryTesting.h"
#include "foundation/AtomicFile.h"
#include "library/MacLibraryError.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using librarytest::readBytes;
using librarytest::writeBytes;
using Kind = MacLibraryError::Kind;

// The model is repeated in the page, so a written file shows which plan it came from.
MacFleetPlan plan(const QString &model, const QString &name = QStringLiteral("Studio Mac"))
{
    return {name, model, QStringLiteral("Sequoia"), QStringLiteral("<!doctype html><p>Plan for %1</p>").arg(model)};
}

// Runs `sha256sum -c --strict SHA256SUMS` in `folder`; its output, or empty when it failed.
QString checkSums(const QString &folder)
{
    QProcess process;
    // The names in the list are relative to the export folder, so the tool has to run there.
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("/usr/bin/sha256sum"),
                  {QStringLiteral("-c"), QStringLiteral("--strict"), QStringLiteral("SHA256SUMS")});
    // Waits without a time limit, and also gives up if the program did not start. The exit code
    // has meaning only after a normal exit, so that is checked first.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAll());
}

class MacFleetGuideWriterTest : public testing::Test
{
protected:
    QStringList entries() const { return QDir(destination.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

    // The destination must be empty beforehand, because any entry found afterwards counts as a
    // leftover. An exception other than MacLibraryError is not caught and fails the test.
    void expectRefused(const QList<MacFleetPlan> &plans, Kind kind,
                       const MacFleetGuideWriter::FileDigest &digest = MacFleetGuideWriter::fileDigest) const
    {
        try {
            (void)MacFleetGuideWriter::write(plans, destination.path(), digest);
            ADD_FAILURE() << "written";
        } catch (const MacLibraryError &error) {
            EXPECT_EQ(error.kind(), kind);
        }
        EXPECT_TRUE(entries().isEmpty()) << entries().join(", ").toStdString();
    }

    QTemporaryDir destination;
};

TEST_F(MacFleetGuideWriterTest, OnePlanGivesAGuideAnIndexAndAChecksumListThatVerifies)
{
    const QString folder = MacFleetGuideWriter::write({plan(QStringLiteral("MacBookPro11,1"))}, destination.path());

    const QString name = QFileInfo(folder).fileName();
    EXPECT_TRUE(name.startsWith("Tessary Field Guides - "));
    // A suffix of eight characters follows the fixed part of the name.
    EXPECT_EQ(name.size(), QStringLiteral("Tessary Field Guides - ").size() + 8);
    // Guides are numbered from 1, and the comma of the model becomes a hyphen in the file name.
    EXPECT_EQ(readBytes(folder + "/Guides/1-MacBookPro11-1.html"), "<!doctype html><p>Plan for MacBookPro11,1</p>");
    const QString index = QString::fromUtf8(readBytes(folder + "/OPEN ME.html"));
    EXPECT_TRUE(index.contains(QStringLiteral(
        "<ol><li><a href=\"Guides/1-MacBookPro11-1.html\">Studio Mac · MacBookPro11,1 · macOS Sequoia</a></li></ol>")));
    EXPECT_FALSE(index.contains(u'\n'));

    const QStringList lines = QString::fromUtf8(readBytes(folder + "/SHA256SUMS")).split(u'\n');
    // Two entries, each ended by a line break, split into three parts, the last of them empty.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.at(0).endsWith("  OPEN ME.html"));
    EXPECT_TRUE(lines.at(1).endsWith("  Guides/1-MacBookPro11-1.html"));
    EXPECT_EQ(lines.at(2), "");
    EXPECT_EQ(checkSums(folder), "OPEN ME.html: OK\nGuides/1-MacBookPro11-1.html: OK\n");
}

TEST_F(MacFleetGuideWriterTest, NamesAreEscapedInTheIndex)
{
    const QString folder = MacFleetGuideWriter::write(
        {plan(QStringLiteral("iMac14,2"), QStringLiteral("Tom & Jerry's <\"old\"> &lt;Mac"))}, destination.path());
    // The name already contains an escaped less-than sign. Its ampersand is escaped again, so a
    // browser shows the name exactly as it was given.
    const QString index = QString::fromUtf8(readBytes(folder + "/OPEN ME.html"));
    EXPECT_TRUE(index.contains(QStringLiteral("Tom &amp; Jerry&#39;s &lt;&quot;old&quot;&gt; &amp;lt;Mac · iMac14,2")));
}

TEST_F(MacFleetGuideWriterTest, FiftyPlansAreWrittenAndTwoExportsGetTheirOwnFolders)
{
    QList<MacFleetPlan> plans;
    // Models run from iMac10,1 to iMac59,1, so the fiftieth page is `50-iMac59-1.html`. Fifty is
    // the largest number accepted, as the input cases below refuse 51.
    for (int index = 0; index < 50; ++index)
        plans.append(plan(QStringLiteral("iMac%1,1").arg(index + 10)));
    const QString first = MacFleetGuideWriter::write(plans, destination.path());
    // Goes to the same destination as the first export, which must remain beside it.
    const QString second = MacFleetGuideWriter::write(plans.mid(0, 1), destination.path());

    EXPECT_NE(first, second);
    EXPECT_EQ(QDir(first + "/Guides").entryList(QDir::Files).size(), 50);
    EXPECT_TRUE(QFileInfo::exists(first + "/Guides/50-iMac59-1.html"));
    EXPECT_FALSE(checkSums(first).isEmpty());
    EXPECT_EQ(entries().size(), 2);
}

struct InputCase
{
    // `change` edits a list that starts with one valid plan, so the outcome depends on that single
    // change.
    const char *name;
    std::function<void(QList<MacFleetPlan> &)> change;
    bool accepted;
};

class MacFleetGuideInput : public MacFleetGuideWriterTest, public testing::WithParamInterface<InputCase>
{
};

TEST_P(MacFleetGuideInput, BadInputCreatesNothing)
{
    QList<MacFleetPlan> plans = {plan(QStringLiteral("iMac14,2"))};
    GetParam().change(plans);
    // Accepted cases sit right beside refused ones, which pins each limit from both sides.
    if (GetParam().accepted) {
        EXPECT_FALSE(MacFleetGuideWriter::write(plans, destination.path()).isEmpty());
        return;
    }
    expectRefused(plans, Kind::InvalidEntry);
}

// Lengths count UTF-8 bytes, not characters: 99 times `x` passes, while 50 times `é` is 100 bytes
// and is refused. A page may have 1,048,575 bytes but not 1,048,576.
INSTANTIATE_TEST_SUITE_P(
    Plans, MacFleetGuideInput,
    testing::Values(InputCase{"no_plans", [](auto &p) { p.clear(); }, false},
                    InputCase{"fifty_one_plans",
                              [](auto &p) {
                                  // The list already holds one plan, so 50 more make 51.
                                  for (int index = 0; index < 50; ++index)
                                      p.append(plan(QStringLiteral("iMac14,2")));
                              },
                              false},
                    InputCase{"hyphen_model", [](auto &p) { p[0].modelID = QStringLiteral("Mac-Pro"); }, false},
                    InputCase{"target_99_bytes", [](auto &p) { p[0].targetName = QString(99, u'x'); }, true},
                    InputCase{"target_100_bytes", [](auto &p) { p[0].targetName = QString(50, u'é'); }, false},
                    InputCase{"target_empty", [](auto &p) { p[0].targetName.clear(); }, false},
                    InputCase{"page_1048575_bytes", [](auto &p) { p[0].html = QString(1048575, u'x'); }, true},
                    InputCase{"page_1048576_bytes", [](auto &p) { p[0].html = QString(1048576, u'x'); }, false},
                    InputCase{"page_empty", [](auto &p) { p[0].html.clear(); }, false}),
    CaseName());

// Checks the exception directly, since `expectRefused` always writes to the temporary destination.
TEST_F(MacFleetGuideWriterTest, ARelativeDestinationIsRefused)
{
    EXPECT_THROW((void)MacFleetGuideWriter::write({plan(QStringLiteral("iMac14,2"))}, QStringLiteral("guides")),
                 MacLibraryError);
}

// Hashes as the writer does, but changes `target` on disk right before it is hashed from disk:
// the final check then finds a page that no longer matches the bytes the writer meant.
MacFleetGuideWriter::FileDigest tamperingDigest(const QString &target)
{
    // The count is held by shared pointer because copies of the returned function must share it.
    auto seen = std::make_shared<int>(0);
    return [seen, target](const QString &path) {
        // Other paths do not raise the count, since the name is tested first. The file changes at
        // its first hashing only, and the digest returned is that of the changed bytes.
        if (path.endsWith(target) && ++*seen == 1)
            writeFileAtomically(path, "<p>changed</p>");
        return MacFleetGuideWriter::fileDigest(path);
    };
}

TEST_F(MacFleetGuideWriterTest, AGuideOrIndexChangedBeforeTheCheckFailsAndTheFolderIsRemoved)
{
    // Each round needs the empty destination that the previous one leaves by removing its folder.
    // Changed files count as Unavailable, unlike bad input, which is InvalidEntry.
    for (const QString &target :
         {QStringLiteral("1-iMac14-2.html"), QStringLiteral("OPEN ME.html"), QStringLiteral("SHA256SUMS")})
        expectRefused({plan(QStringLiteral("iMac14,2"))}, Kind::Unavailable, tamperingDigest(target));
}

// An empty digest must stop the export just as a wrong one does.
TEST_F(MacFleetGuideWriterTest, ADigestThatCannotBeComputedFailsAndTheFolderIsRemoved)
{
    expectRefused({plan(QStringLiteral("iMac14,2"))}, Kind::Unavailable,
                  [](const QString &) { return std::optional<QString>(); });
}

TEST_F(MacFleetGuideWriterTest, AFolderThatCannotBeMadePassesTheFileSystemErrorOn)
{
    const QString missing = destination.filePath(QStringLiteral("missing"));
    // The error is a FileError and not a MacLibraryError, so `expectRefused` would not catch it.
    // The writer must not create the missing destination either.
    EXPECT_THROW((void)MacFleetGuideWriter::write({plan(QStringLiteral("iMac14,2"))}, missing), FileError);
    EXPECT_TRUE(entries().isEmpty());
}

} // namespace
} // namespace corbelan

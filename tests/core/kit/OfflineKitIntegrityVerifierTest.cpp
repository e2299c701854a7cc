/*
 * Verifies recovery-kit folders on disk against their SHA256SUMS list and checks outcome, wording
 * and counts. Table rows each take an intact kit, change one or two things and expect the result
 * of the first problem found. Fixture tests then pass in their own hash or progress callbacks to
 * see which files are read, when a cancel takes effect and what happens to a file removed midway.
 * The last group runs a second thread that swaps folders for links during the checks, and tries
 * the verifier on a kit made by the real writer.
 */
#include "kit/OfflineKitIntegrityVerifier.h"

#include "CaseName.h"
#include "KitIntegrityFixtures.h"
#include "core/WaitDeadline.h"
#include "kit/CopyfileKitCopier.h"
#include "kit/OfflineKit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace corbelan {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OfflineKitIntegrity and outside the unnamed one below.
inline void PrintTo(const OfflineKitIntegrity &integrity, std::ostream *out)
{
    *out << offlineKitIntegrityOutcomeTable().toRaw(integrity.outcome).toStdString() << " files " << integrity.fileCount
         << "/" << integrity.listedFiles << " missing "
         << integrity.missingFile.value_or(QStringLiteral("-")).toStdString() << " \""
         << integrity.explanation.toStdString() << "\"";
}

namespace {

using namespace kittest;
using Outcome = OfflineKitIntegrity::Outcome;

// The digest of a file without bytes, listed by Q_empty_file_digest for an empty page that must
// verify.
const QString kEmptyDigest = QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
// Has the form of a digest, 64 hex characters, so a line using it passes the digest check and is
// refused for its separator or name. Put in front of a real file, it makes a mismatch.
const QString kSomeDigest = QString(64, QLatin1Char('a'));

// Needs no file of that name: the rows using it are refused while the list is parsed. The length
// is 64 + 2 + the name, so the name "a" gives 67 characters.
QString lineFor(const QString &name)
{
    return kSomeDigest + QStringLiteral("  ") + name;
}

// Takes its arguments in the order of symlink(2), the target first. A relative target is stored as
// written and resolves from the link's own folder. A failed ASSERT leaves this helper, not the
// test that called it.
void link(const QString &target, const QString &path)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0);
}

// What a row must give. The counts default to zero, which fits kits refused before their list is
// accepted.
struct Expected
{
    Outcome outcome;
    // Compared as a prefix, so a row may give just the beginning of a long sentence.
    const char *explanationStart;
    int fileCount = 0;
    int listedFiles = 0;
    std::optional<QString> missingFile = std::nullopt;
};

// The letter that starts most names tells the expected row: Q for kits that verify, the others for
// kRowA to kRowL, with B, C and K spelled out where they are used.
struct RowCase
{
    const char *name;
    // Changes the kit folder built in `kit` (next to `outside`) and answers the folder to verify.
    std::function<QString(const QString &kit, const QString &outside)> prepare;
    Expected expected;
};

// GoogleTest makes a new object for each row, so each has a temporary folder of its own and may
// damage its kit without touching the next.
class KitVerifierRowTest : public ::testing::TestWithParam<RowCase>
{
protected:
    QTemporaryDir m_root;
};

// Builds an intact kit, lets the row change it, then verifies the folder the row answers, which
// need not be the kit itself.
TEST_P(KitVerifierRowTest, GivesTheRowOfTheFirstProblem)
{
    const QString kit = m_root.filePath(QStringLiteral("kit"));
    const QString outside = m_root.filePath(QStringLiteral("outside"));
    // Has to exist before the row runs: neither link() nor a rename creates the parent folder of
    // its new path.
    QDir().mkpath(outside);
    makeKitFolder(kit);
    const QString folder = GetParam().prepare(kit, outside);

    const OfflineKitIntegrity integrity = OfflineKitIntegrityVerifier::verify(folder);

    const Expected &expected = GetParam().expected;
    EXPECT_EQ(integrity.outcome, expected.outcome) << ::testing::PrintToString(integrity);
    EXPECT_TRUE(integrity.explanation.startsWith(QString::fromUtf8(expected.explanationStart)))
        << integrity.explanation.toStdString();
    EXPECT_EQ(integrity.fileCount, expected.fileCount);
    EXPECT_EQ(integrity.listedFiles, expected.listedFiles);
    EXPECT_EQ(integrity.missingFile, expected.missingFile);
    // The status is coarser than the outcome: Verified gives Found and Mismatch gives Missing. All
    // other outcomes give Unknown, a missing file among them, since nothing was proved about the
    // copy.
    const USBEvidence status = expected.outcome == Outcome::Verified   ? USBEvidence::Found
                               : expected.outcome == Outcome::Mismatch ? USBEvidence::Missing
                                                                       : USBEvidence::Unknown;
    EXPECT_EQ(integrity.status, status);
}

QString sums(const QString &kit)
{
    return kit + QStringLiteral("/SHA256SUMS");
}

// Replaces the list by the writer's lines with `change` applied to the whole text.
std::function<QString(const QString &, const QString &)> listText(std::function<QByteArray(const QString &kit)> text)
{
    // Captured by value, because the function runs long after listText has returned: the kit's
    // path is known once the row's test has built it.
    return [text](const QString &kit, const QString &) {
        // The old list is gone before `text` runs, so `text` has to build its lines from the kit's
        // files, as writerLines does.
        QFile::remove(sums(kit));
        writeBytes(sums(kit), text(kit));
        return kit;
    };
}

// Replaces the list by `lines` (with a line end after each).
std::function<QString(const QString &, const QString &)> listLines(QStringList lines)
{
    return listText([lines](const QString &) { return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(); });
}

// Hashes the files as they are now, in the order makeKitFolder lists them, so a file changed
// before the call is listed with its new digest.
QStringList writerLines(const QString &kit)
{
    return {sumLine(kit, kPlanName), sumLine(kit, kPackageName), sumLine(kit, kExecutableName),
            sumLine(kit, kGuideName)};
}

// Adds `count` small pages to the kit and answers their lines. The rows use it on both sides of
// the limit: 16 entries verify, 17 are refused. The plan, package, program and guide stay in the
// folder unlisted, which doesn't keep the kit from verifying.
QStringList htmlPages(const QString &kit, int count)
{
    QStringList lines;
    for (int index = 0; index < count; ++index) {
        const QString name = QStringLiteral("page-%1.html").arg(index);
        writeBytes(kit + QLatin1Char('/') + name, QByteArray::number(index));
        lines << sumLine(kit, name);
    }
    return lines;
}

// Four files checked of four listed: plan, package, executable and guide.
const Expected kVerified4{Outcome::Verified,
                          "Recovery files match the kit’s checksums. This confirms copy integrity, "
                          "not boot readiness.",
                          4, 4};
const Expected kRowA{Outcome::InvalidManifest, "Kit folder redirects outside its location."};
const Expected kRowD{Outcome::InvalidManifest, "The checksum list must be a regular file inside this kit."};
const Expected kRowE{Outcome::Unreadable, "Couldn’t read the kit’s checksum list."};
// Blank lines don't count as entries, so a list of line ends alone lands here together with one of
// 17 entries.
const Expected kRowF{Outcome::InvalidManifest, "The checksum list is missing or has too many entries."};
// An entry needs at least 67 characters: 64 of digest, two spaces and one of name. The row with 66
// stops here, while the one with 67 gets as far as the check of the name's kind.
const Expected kRowG{Outcome::InvalidManifest, "The checksum list has an invalid entry."};
// The malformed rows keep the length of a good line, so the length check can't catch them: 63
// digits, three spaces and "plan.html" make 75 characters, as 64, two and nine do.
const Expected kRowH{Outcome::InvalidManifest, "The checksum list contains an unsafe or duplicate file entry."};
// A well-formed path isn't enough: a page in a subfolder, a package without the hyphen before its
// version and an app file other than the executable end here. Each line is judged completely
// before the next, so with this problem in line one and a bad separator in line two this row wins.
const Expected kRowI{Outcome::InvalidManifest, "The checksum list contains a file Tessary doesn’t recognize."};
// From here on the list itself was accepted, so its four entries are counted, but no file has been
// hashed yet.
const Expected kRowJ{Outcome::InvalidManifest, "A listed file points outside the kit folder.", 0, 4};
// Differs from the row above in where the entry leads: it stays inside the kit but is a link or a
// folder instead of a plain file.
const Expected kRowL{Outcome::InvalidManifest, "A checksum entry is not a regular recovery file.", 0, 4};

INSTANTIATE_TEST_SUITE_P(
    Rows, KitVerifierRowTest,
    ::testing::Values(
        RowCase{"Q_writer_layout", [](const QString &kit, const QString &) { return kit; }, kVerified4},
        RowCase{"Q_upper_case_crlf_blank_lines", listText([](const QString &kit) {
                    // Upper case goes to the 64 digest characters alone; the names keep their
                    // spelling and must still find their files.
                    QStringList lines = writerLines(kit);
                    for (QString &line : lines)
                        line = line.left(64).toUpper() + line.mid(64);
                    // The doubled "\r\n" leaves a blank line between entries, which the parser has
                    // to skip along with the carriage returns.
                    return (lines.join(QStringLiteral("\r\n\r\n")) + QStringLiteral("\r\n")).toUtf8();
                }),
                kVerified4},
        RowCase{"Q_sixteen_entries", [](const QString &kit,
                                        const QString &) { return listLines(htmlPages(kit, 16))(kit, {}); },
                Expected{Outcome::Verified, "Recovery files match", 16, 16}},
        RowCase{"Q_empty_file_digest", [](const QString &kit, const QString &) {
                    writeBytes(kit + QStringLiteral("/empty.html"), {});
                    return listLines({kEmptyDigest + QStringLiteral("  empty.html")})(kit, {});
                },
                Expected{Outcome::Verified, "Recovery files match", 1, 1}},
        RowCase{"A_folder_through_link", [](const QString &kit, const QString &outside) {
                    // The kit behind the link is intact, so the link as the last part of the path
                    // is the sole reason to refuse it.
                    link(kit, outside + QStringLiteral("/via"));
                    return outside + QStringLiteral("/via");
                },
                kRowA},
        RowCase{"B_list_missing", [](const QString &kit, const QString &) {
                    QFile::remove(sums(kit));
                    return kit;
                },
                Expected{Outcome::MissingFile, "The kit’s checksum list is missing.", 0, 0,
                         QStringLiteral("SHA256SUMS")}},
        RowCase{"C_folder_missing", [](const QString &kit, const QString &) { return kit + QStringLiteral("-gone"); },
                Expected{Outcome::Unreadable, "The kit’s checksum list is missing.", 0, 0,
                         QStringLiteral("SHA256SUMS")}},
        // A plain file where the folder should be exists, so its list is missing; one above the
        // path leaves no folder at all. Neither redirects anywhere.
        RowCase{"B_file_at_the_kit_path", [](const QString &, const QString &outside) {
                    writeBytes(outside + QStringLiteral("/kit"), "not a folder");
                    return outside + QStringLiteral("/kit");
                },
                Expected{Outcome::MissingFile, "The kit’s checksum list is missing.", 0, 0,
                         QStringLiteral("SHA256SUMS")}},
        RowCase{"C_file_above_the_kit_path", [](const QString &, const QString &outside) {
                    writeBytes(outside + QStringLiteral("/file"), "not a folder");
                    return outside + QStringLiteral("/file/inner/kit");
                },
                Expected{Outcome::Unreadable, "The kit’s checksum list is missing.", 0, 0,
                         QStringLiteral("SHA256SUMS")}},
        RowCase{"A_folder_below_a_link", [](const QString &kit, const QString &outside) {
                    // Here the last part of the path is the real folder and the link sits above
                    // it; the verifier refuses that too.
                    link(QFileInfo(kit).path(), outside + QStringLiteral("/via"));
                    return outside + QStringLiteral("/via/kit");
                },
                kRowA},
        RowCase{"D_list_is_link", [](const QString &kit, const QString &) {
                    // The link leads to the valid list inside the same kit, which shows that a
                    // link is refused whatever it points to.
                    QFile::rename(sums(kit), kit + QStringLiteral("/sums.real"));
                    link(QStringLiteral("sums.real"), sums(kit));
                    return kit;
                },
                kRowD},
        RowCase{"D_list_is_folder", [](const QString &kit, const QString &) {
                    QFile::remove(sums(kit));
                    QDir().mkpath(sums(kit));
                    return kit;
                },
                kRowD},
        RowCase{"E_empty_list", listText([](const QString &) { return QByteArray(); }), kRowE},
        RowCase{"E_list_of_16385_bytes", listText([](const QString &kit) {
                    const QByteArray text = (writerLines(kit).join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
                    // Pads with line ends, which are no entries, so the four lines stay valid and
                    // the size alone decides: 16385 bytes are refused, 16384 in the next row
                    // verify.
                    return text + QByteArray(16385 - text.size(), '\n');
                }),
                kRowE},
        RowCase{"Q_list_of_16384_bytes", listText([](const QString &kit) {
                    const QByteArray text = (writerLines(kit).join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
                    return text + QByteArray(16384 - text.size(), '\n');
                }),
                kVerified4},
        RowCase{"E_not_utf8", listText([](const QString &kit) {
                    // The first line is good, but the bytes 0xff and 0xfe occur in no UTF-8 text,
                    // and they make the whole list unreadable instead of one bad entry.
                    return (sumLine(kit, kPlanName) + QLatin1Char('\n')).toUtf8() + QByteArray("\xff\xfe\n");
                }),
                kRowE},
        RowCase{"F_only_line_ends", listText([](const QString &) { return QByteArray("\n\r\n\n"); }), kRowF},
        RowCase{"F_seventeen_entries", [](const QString &kit,
                                          const QString &) { return listLines(htmlPages(kit, 17))(kit, {}); },
                kRowF},
        RowCase{"G_sixty_six_characters", listLines({kSomeDigest + QStringLiteral("  ")}), kRowG},
        RowCase{"I_sixty_seven_characters_unknown_kind", listLines({lineFor(QStringLiteral("a"))}), kRowI},
        RowCase{"H_asterisk_separator", listLines({kSomeDigest + QStringLiteral(" *plan.html")}), kRowH},
        RowCase{"H_one_space", listLines({kSomeDigest + QStringLiteral(" plan.html.")}), kRowH},
        RowCase{"H_short_digest", listLines({kSomeDigest.left(63) + QStringLiteral("   plan.html")}), kRowH},
        RowCase{"H_not_hex", listLines({QString(64, QLatin1Char('g')) + QStringLiteral("  plan.html")}), kRowH},
        RowCase{"H_absolute", listLines({lineFor(QStringLiteral("/plan.html"))}), kRowH},
        RowCase{"H_tilde", listLines({lineFor(QStringLiteral("~plan.html"))}), kRowH},
        RowCase{"H_backslash", listLines({lineFor(QStringLiteral("a\\plan.html"))}), kRowH},
        RowCase{"H_dot_dot", listLines({lineFor(QStringLiteral("a/../b.html"))}), kRowH},
        RowCase{"H_dot", listLines({lineFor(QStringLiteral("./plan.html"))}), kRowH},
        RowCase{"H_nul", listLines({lineFor(QStringLiteral("pl") + QChar(u'\0') + QStringLiteral("an.html"))}),
                kRowH},
        RowCase{"H_duplicate", listLines({lineFor(QStringLiteral("plan.html")), lineFor(QStringLiteral("plan.html"))}),
                kRowH},
        RowCase{"first_bad_line_decides", listLines({lineFor(QStringLiteral("sub/plan.html")),
                                                       kSomeDigest + QStringLiteral(" *plan.html")}),
                kRowI},
        RowCase{"I_page_in_subfolder", listLines({lineFor(QStringLiteral("sub/plan.html"))}), kRowI},
        RowCase{"I_package_without_hyphen", listLines({lineFor(QStringLiteral("OpenCore-Patcher.pkg"))}), kRowI},
        RowCase{"I_other_app_file", listLines({lineFor(QStringLiteral("Tessary.app/Contents/Info.plist"))}), kRowI},
        RowCase{"I_deeper_executable", listLines({lineFor(QStringLiteral("Tessary.app/Contents/MacOS/a/b"))}), kRowI},
        RowCase{"I_hidden_page", listLines({lineFor(QStringLiteral(".x.html"))}), kRowI},
        RowCase{"I_hidden_app_folder", listLines({lineFor(QStringLiteral("Tessary.app/Contents/MacOS/.t"))}), kRowI},
        RowCase{"J_link_outside", [](const QString &kit, const QString &outside) {
                    writeBytes(outside + QStringLiteral("/plan.html"), "x");
                    QFile::remove(kit + QLatin1Char('/') + kPlanName);
                    link(outside + QStringLiteral("/plan.html"), kit + QLatin1Char('/') + kPlanName);
                    return kit;
                },
                kRowJ},
        RowCase{"J_app_folder_outside", [](const QString &kit, const QString &outside) {
                    // The executable itself stays a plain file with the right bytes; it is the
                    // folder above it that leads out of the kit.
                    QDir().rename(kit + QStringLiteral("/Tessary.app"), outside + QStringLiteral("/Tessary.app"));
                    link(outside + QStringLiteral("/Tessary.app"), kit + QStringLiteral("/Tessary.app"));
                    return kit;
                },
                kRowJ},
        RowCase{"K_listed_file_missing", [](const QString &kit, const QString &) {
                    QFile::remove(kit + QLatin1Char('/') + kPackageName);
                    return kit;
                },
                Expected{Outcome::MissingFile,
                         "A recovery file listed in SHA256SUMS is missing: OpenCore-Patcher-2.4.1.pkg.", 0, 4,
                         kPackageName}},
        RowCase{"L_link_inside", [](const QString &kit, const QString &) {
                    // The bytes are still right and still in the kit, so hashing would succeed;
                    // the entry is refused for being a link.
                    QFile::rename(kit + QLatin1Char('/') + kGuideName, kit + QStringLiteral("/guide.real"));
                    link(QStringLiteral("guide.real"), kit + QLatin1Char('/') + kGuideName);
                    return kit;
                },
                kRowL},
        RowCase{"L_folder", [](const QString &kit, const QString &) {
                    QFile::remove(kit + QLatin1Char('/') + kGuideName);
                    QDir().mkpath(kit + QLatin1Char('/') + kGuideName);
                    return kit;
                },
                kRowL},
        RowCase{"placement_checked_entry_by_entry", [](const QString &kit, const QString &outside) {
                    // The first entry is missing and the last one points outside. The missing file
                    // is reported, so each entry goes through all placement checks before the next
                    // one; a separate pass for outside links would have given kRowJ.
                    QFile::remove(kit + QLatin1Char('/') + kPlanName);
                    writeBytes(outside + QStringLiteral("/g.html"), "x");
                    QFile::remove(kit + QLatin1Char('/') + kGuideName);
                    link(outside + QStringLiteral("/g.html"), kit + QLatin1Char('/') + kGuideName);
                    return kit;
                },
                Expected{Outcome::MissingFile, "A recovery file listed in SHA256SUMS is missing: ", 0, 4,
                         kPlanName}}),
    CaseName());

// Tests that watch or disturb a running check share this kit, whose package is large enough to be
// read in several pieces.
class KitVerifierTest : public ::testing::Test
{
protected:
    // With 9 MiB + 3 bytes the package needs three reads of at most 4 MiB: two full ones and a
    // last one of 1 MiB + 3.
    void SetUp() override { m_lines = makeKitFolder(kit(), 9 * 1024 * 1024 + 3); }
    [[nodiscard]] QString kit() const { return m_root.filePath(QStringLiteral("kit")); }

    QTemporaryDir m_root{memoryTemplate()};
    QStringList m_lines;
};

TEST_F(KitVerifierTest, AMismatchStopsAtTheFirstFileAndOpensNoOther)
{
    // Leaves the guide out of the list, so that listedFiles, 3, can be told from the four files in
    // the folder.
    QStringList lines = m_lines.mid(0, 3);
    // Replaces the plan's digest and keeps the two spaces and the name, so the list still parses
    // and the failure comes from the hash.
    lines[0] = kSomeDigest + lines[0].mid(64);
    writeSums(kit(), lines);
    QStringList hashed;
    // Notes each path before handing it to the real hash, so `hashed` shows exactly which files
    // the verifier asked for.
    const OfflineKitIntegrity integrity = OfflineKitIntegrityVerifier::verify(kit(), [&](const QString &path) {
        hashed << path;
        return OfflineKitIntegrityVerifier::streamingHash(path);
    });
    EXPECT_EQ(integrity.outcome, Outcome::Mismatch);
    EXPECT_EQ(integrity.status, USBEvidence::Missing);
    // The file that doesn't match counts as checked: it was read to its end.
    EXPECT_EQ(integrity.fileCount, 1);
    EXPECT_EQ(integrity.listedFiles, 3);
    EXPECT_EQ(hashed, QStringList{kit() + QLatin1Char('/') + kPlanName});
}

TEST_F(KitVerifierTest, AFileThatCannotBeReadIsUnreadableAndNotCounted)
{
    int calls = 0;
    const OfflineKitIntegrity integrity = OfflineKitIntegrityVerifier::verify(kit(), [&](const QString &path) {
        // Fails for the second file, the package. Unlike a mismatch, a file that can't be read is
        // left out of fileCount, so just the plan is counted.
        return ++calls == 2 ? std::nullopt : OfflineKitIntegrityVerifier::streamingHash(path);
    });
    EXPECT_EQ(integrity.outcome, Outcome::Unreadable);
    EXPECT_EQ(integrity.explanation, QStringLiteral("A recovery file couldn’t be read."));
    EXPECT_EQ(integrity.fileCount, 1);
    EXPECT_EQ(integrity.listedFiles, 4);
}

TEST_F(KitVerifierTest, ProgressCoversEveryChunkAndStopsWhereAsked)
{
    // Taken from the files on disk, so the expected total follows any change of the fixture's
    // contents.
    const qint64 total = QFileInfo(kit() + QLatin1Char('/') + kPlanName).size()
                         + QFileInfo(kit() + QLatin1Char('/') + kPackageName).size()
                         + QFileInfo(kit() + QLatin1Char('/') + kExecutableName).size()
                         + QFileInfo(kit() + QLatin1Char('/') + kGuideName).size();
    QList<KitVerificationProgress> reports;
    const OfflineKitIntegrity whole = OfflineKitIntegrityVerifier::verifyWithProgress(kit(), [&](const auto &report) {
        reports << report;
        return true;
    });
    EXPECT_EQ(whole.outcome, Outcome::Verified);
    // One piece for each of the three small files and three for the package make six, so a shorter
    // list would mean that pieces went unreported.
    ASSERT_GE(reports.size(), 6);
    // The fields are bytes read, bytes in all, files finished and files listed. The first report
    // comes before anything is read and already carries the totals.
    EXPECT_EQ(reports.first(), (KitVerificationProgress{0, total, 0, 4}));
    EXPECT_EQ(reports.last(), (KitVerificationProgress{total, total, 4, 4}));
    // The 9 MiB package arrives in three chunks of at most 4 MiB.
    const qint64 plan = QFileInfo(kit() + QLatin1Char('/') + kPlanName).size();
    // One file finished, the plan: the package's bytes are added as they arrive, but it isn't
    // counted as a file until it is done.
    EXPECT_TRUE(reports.contains(KitVerificationProgress{plan + 4194304, total, 1, 4}));
    EXPECT_TRUE(reports.contains(KitVerificationProgress{plan + qint64{2} * 4194304, total, 1, 4}));

    // Refusing the very first report stops the check before any file is finished, yet after the
    // list was parsed, hence 0 of 4.
    const OfflineKitIntegrity atOnce =
        OfflineKitIntegrityVerifier::verifyWithProgress(kit(), [](const auto &) { return false; });
    EXPECT_EQ(atOnce.outcome, Outcome::Cancelled);
    EXPECT_EQ(atOnce.explanation, QStringLiteral("Verification was stopped."));
    EXPECT_EQ(atOnce.fileCount, 0);
    EXPECT_EQ(atOnce.listedFiles, 4);

    const OfflineKitIntegrity duringSecond =
        OfflineKitIntegrityVerifier::verifyWithProgress(kit(), [](const KitVerificationProgress &report) {
            return report.checkedFiles < 1; // false at the first chunk of the second file
        });
    EXPECT_EQ(duringSecond.outcome, Outcome::Cancelled);
    // The plan was finished before the stop and stays counted; the package, broken off, is not.
    EXPECT_EQ(duringSecond.fileCount, 1);
}

TEST_F(KitVerifierTest, AFileRemovedAfterThePlacementChecksIsReportedMissing)
{
    const OfflineKitIntegrity integrity =
        OfflineKitIntegrityVerifier::verifyWithProgress(kit(), [&](const KitVerificationProgress &report) {
            // True while the package, the second file, is being read. The executable comes third
            // and has passed its placement check by then, so the loss shows when it is opened. The
            // callback may come here several times; removing a file that is gone merely returns
            // false.
            if (report.checkedFiles == 1)
                QFile::remove(kit() + QLatin1Char('/') + kExecutableName);
            return true;
        });
    EXPECT_EQ(integrity.outcome, Outcome::MissingFile);
    EXPECT_EQ(integrity.explanation, QStringLiteral("A recovery file disappeared while it was being checked."));
    EXPECT_EQ(integrity.missingFile, kExecutableName);
    // Plan and package were finished before the gap was met.
    EXPECT_EQ(integrity.fileCount, 2);
}

// A thread that keeps swapping the folder at `path` for a link to `target` and back, until it goes.
// The link stands for `linkSpins` turns of a busy loop, the folder for `folderSpins`.
class LinkSwapper final
{
public:
    // The held name lies beside `path`, so both renames stay within one file system. Both spin
    // counts default to zero, which swaps as fast as the thread can.
    LinkSwapper(const QString &path, const QString &target, int linkSpins = 0, int folderSpins = 0)
        : m_path(QFile::encodeName(path))
        , m_held(QFile::encodeName(path + QStringLiteral(".held")))
        , m_target(QFile::encodeName(target))
        , m_thread([this, linkSpins, folderSpins] { run(linkSpins, folderSpins); })
    {
    }
    // The loop looks at the flag between turns, so joining waits for the folder to be moved back.
    // After the destructor `path` is the real folder again, unless a rename failed, and the tests
    // rely on that for their last check.
    ~LinkSwapper()
    {
        m_stop = true;
        m_thread.join();
    }
    LinkSwapper(const LinkSwapper &) = delete;
    LinkSwapper &operator=(const LinkSwapper &) = delete;

    // Counts the links really made, so a test can show that the swapping took place.
    [[nodiscard]] int swaps() const { return m_swaps; }

private:
    static void spin(int turns)
    {
        // The volatile counter keeps the compiler from dropping the empty loop. Reading and
        // writing it in separate steps avoids ++ on a volatile, which C++20 deprecates.
        for (volatile int turn = 0; turn < turns;) {
            const int next = turn + 1;
            turn = next;
        }
    }
    void run(int linkSpins, int folderSpins)
    {
        // A turn moves the folder aside, puts the link in its place, waits, and undoes both. The
        // steps are separate system calls, so a check may also find nothing at `path` for a
        // moment; the tests therefore don't expect one fixed outcome during the swapping.
        while (!m_stop) {
            if (::rename(m_path.constData(), m_held.constData()) != 0)
                break;
            // A failed symlink isn't counted, but the turn goes on so that the folder is still put
            // back.
            if (::symlink(m_target.constData(), m_path.constData()) == 0)
                ++m_swaps;
            spin(linkSpins);
            (void)::unlink(m_path.constData());
            // The link has to be removed first: rename(2) won't put a folder in the place of
            // something that isn't one.
            if (::rename(m_held.constData(), m_path.constData()) != 0)
                break;
            spin(folderSpins);
        }
    }

    const QByteArray m_path;
    const QByteArray m_held;
    const QByteArray m_target;
    // Both atomics are used by the swapping thread and the test's thread at the same time.
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_swaps{0};
    // Declared last because members are initialised in this order: the thread starts at once and
    // uses the paths and both atomics.
    std::thread m_thread;
};

// A thread keeps swapping the kit's app folder for a link to an identical copy outside the kit
// while the kit is verified again and again: the outside copy is never opened, so no check can
// call the kit verified after reading it.
TEST_F(KitVerifierTest, AnAppFolderSwappedForAnOutsideLinkDuringChecksIsNeverRead)
{
    const QString outside = m_root.filePath(QStringLiteral("outside/Tessary.app"));
    const QString outsideExecutable = m_root.filePath(QStringLiteral("outside/") + kExecutableName);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(outsideExecutable).path()));
    // The same bytes as in the kit, so a check that read this copy would find the right digest and
    // the outcome alone wouldn't give it away.
    ASSERT_TRUE(QFile::copy(kit() + QLatin1Char('/') + kExecutableName, outsideExecutable));
    // The kernel notes each open of the outside file, whichever path led to it. Non-blocking, so
    // that the read at the end returns at once when nothing was noted.
    const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    // Added after the copy was made, since writing the copy would itself be noted as an open.
    ASSERT_GE(::inotify_add_watch(watcher, QFile::encodeName(outsideExecutable).constData(), IN_OPEN | IN_ACCESS), 0);

    constexpr int kSwapsAtLeast = 50;
    int checks = 0;
    int swaps = 0;
    QMap<Outcome, int> outcomes;
    {
        // The inner block ends the swapper before the events are read and the kit is verified for
        // the last time.
        const LinkSwapper swapper(kit() + QStringLiteral("/Tessary.app"), outside);
        // What is asserted is what was read: the checks go on for a few seconds and until the
        // swapper has swapped many times, however little of the processor a busy machine leaves it.
        const auto start = std::chrono::steady_clock::now();
        const auto running = [&start](std::chrono::seconds at) {
            return std::chrono::steady_clock::now() - start < at;
        };
        // Runs for at least three seconds and 50 swaps, but gives up at kWaitLimit, after which
        // the count of swaps fails the test.
        while ((running(std::chrono::seconds(3)) || swapper.swaps() < kSwapsAtLeast) && running(kWaitLimit)) {
            ++outcomes[OfflineKitIntegrityVerifier::verifyWithProgress(kit(), {}).outcome];
            ++checks;
        }
        swaps = swapper.swaps();
    }

    char events[4096];
    // A single read is enough: any event at all makes it return a positive length, while an empty
    // queue gives -1.
    const ssize_t read = ::read(watcher, events, sizeof events);
    ::close(watcher);
    // Without enough swaps the outside copy would stay unread for the wrong reason.
    EXPECT_GE(swaps, kSwapsAtLeast);
    EXPECT_GT(checks, 0);
    EXPECT_LT(read, 0) << "the outside copy was read during " << checks << " checks; verified "
                       << outcomes.value(Outcome::Verified);
    // With the folder back in place, the kit verifies.
    EXPECT_EQ(OfflineKitIntegrityVerifier::verify(kit()).outcome, Outcome::Verified);
}

// A thread keeps swapping the whole kit folder for a link to an outside folder whose list matches
// the kit's files, while the kit's own list does not: 3,000 checks, and none reads the outside list
// and calls the kit verified, since the folder is opened once and everything is read below it.
TEST(KitFolderSwapTest, AKitFolderSwappedForALinkIsNeverVerifiedFromAnOutsideList)
{
    QTemporaryDir root(memoryTemplate());
    const QString kit = root.filePath(QStringLiteral("kit"));
    const QString outside = root.filePath(QStringLiteral("outside"));
    // Both kits are built from the same bytes, so the outside list fits the files of the swapped
    // kit as well.
    const QStringList lines = makeKitFolder(kit, 4096);
    (void)makeKitFolder(outside, 4096);
    QStringList wrong = lines;
    // The kit's own list now has a wrong digest for the plan, so Verified can't come from it,
    // whatever the timing.
    wrong[0] = kSomeDigest + wrong[0].mid(64);
    writeSums(kit, wrong);
    // Shows that a check led to the outside kit would say Verified, which gives the zero asserted
    // below its meaning.
    ASSERT_EQ(OfflineKitIntegrityVerifier::verify(outside).outcome, Outcome::Verified);

    QMap<Outcome, int> outcomes;
    int swaps = 0;
    {
        // The link lasts about as long as a check takes to read the list, the folder ten times
        // as long: the swap back then often lands between reading the list and reading the files.
        const LinkSwapper swapper(kit, outside, 10000, 100000);
        for (int check = 0; check < 3000; ++check)
            ++outcomes[OfflineKitIntegrityVerifier::verify(kit).outcome];
        swaps = swapper.swaps();
    }

    EXPECT_GT(swaps, 0);
    EXPECT_EQ(outcomes.value(Outcome::Verified), 0)
        << "mismatch " << outcomes.value(Outcome::Mismatch) << ", invalid " << outcomes.value(Outcome::InvalidManifest);
    // The swapper is gone and the folder back in place, so the answer no longer depends on timing:
    // the wrong digest of the plan is found.
    EXPECT_EQ(OfflineKitIntegrityVerifier::verify(kit).outcome, Outcome::Mismatch);
}

// A link inside the kit is refused too, even where it stays inside: it could be turned outward
// between the checks and the reading.
TEST_F(KitVerifierTest, AnAppFolderLinkedInsideTheKitIsRefused)
{
    ASSERT_TRUE(QDir().rename(kit() + QStringLiteral("/Tessary.app"), kit() + QStringLiteral("/payload")));
    // The executable is still reachable under its listed name with the right bytes; the link in
    // the middle of its path is enough for the refusal.
    link(QStringLiteral("payload"), kit() + QStringLiteral("/Tessary.app"));
    const OfflineKitIntegrity integrity = OfflineKitIntegrityVerifier::verify(kit());
    EXPECT_EQ(integrity.outcome, Outcome::InvalidManifest);
    EXPECT_EQ(integrity.explanation, QStringLiteral("A checksum entry is not a regular recovery file."));
}

// Ties writer and verifier together: a kit made from a package, a bundle and a plan must pass as
// written, so a change of the list's format or the file names on one side shows up here.
TEST(KitVerifierWriterTest, AcceptsWhatTheKitWriterWrites)
{
    QTemporaryDir root;
    const SavedPackage package = makePackage(root.filePath(QStringLiteral("saved/OpenCore-Patcher.pkg")));
    OfflineKit::Context context = makeContext();
    context.offer = package.offer;
    context.patcher = package.record;
    context.appBundle = makeBundle(root.filePath(QStringLiteral("app")));
    QDir().mkpath(root.filePath(QStringLiteral("kits")));
    const OfflineKitContents contents =
        OfflineKit::write(context, root.filePath(QStringLiteral("kits")), QDateTime::currentDateTime(),
                          CopyfileKitCopier(), [] { return true; }, {});

    const OfflineKitIntegrity integrity = OfflineKitIntegrityVerifier::verify(contents.folder);
    EXPECT_EQ(integrity.outcome, Outcome::Verified) << integrity.explanation.toStdString();
    // Plan, package, executable and guide. The bundle's Info.plist, its six resources and its link
    // don't raise the count.
    EXPECT_EQ(integrity.fileCount, 4);
}

TEST(KitVerifierNamesTest, KnowsTheProgramFolderOfBothSystems)
{
    using namespace OfflineKitIntegrityVerifier;
    // Judges the spelling alone; no such files exist here.
    EXPECT_TRUE(isKnownEntryName(QStringLiteral("Tessary.app/bin/tessary")));
    EXPECT_TRUE(isKnownEntryName(QStringLiteral("Tessary.app/Contents/MacOS/Tessary")));
    EXPECT_FALSE(isKnownEntryName(QStringLiteral("Tessary.app/bin/other")));
    // A path ending in a slash names a folder, so there is no executable to accept.
    EXPECT_FALSE(isKnownEntryName(QStringLiteral("Tessary.app/Contents/MacOS/")));
}

} // namespace
} // namespace corbelan

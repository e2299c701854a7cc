#include "kit/OfflineKit.h"

#include "CaseName.h"
#include "KitFixtures.h"
#include "compat/plan/PlanExportError.h"
#include "kit/CopyfileKitCopier.h"
#include "kit/KitCopyError.h"
#include "kit/KitPayloadSize.h"
#include "kit/OfflineKitError.h"
#include "kit/OfflineKitIntegrityVerifier.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace corbelan {
namespace {

using kittest::readBytes;
using kittest::treeOf;

const QDateTime kNow(QDate(2026, 3, 7), QTime(12, 0), Qt::LocalTime);
const QString kKitName = QStringLiteral("Tessary Recovery Kit – MacBookPro11,4 – macOS Sequoia – 2026-03-07");

// Runs `sha256sum -c --strict` in the kit folder; answers its output, empty when it failed.
QString checkSums(const QString &folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("/usr/bin/sha256sum"),
                  {QStringLiteral("-c"), QStringLiteral("--strict"), QStringLiteral("SHA256SUMS")});
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAll());
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class OfflineKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir().mkpath(parent());
        m_package = kittest::makePackage(m_folder.filePath(QStringLiteral("saved/OpenCore-Patcher.pkg")));
        m_bundle = kittest::makeBundle(m_folder.filePath(QStringLiteral("app")));
        m_context = kittest::makeContext();
        m_context.offer = m_package.offer;
        m_context.patcher = m_package.record;
        m_context.appBundle = m_bundle;
    }

    [[nodiscard]] QString parent() const { return m_folder.filePath(QStringLiteral("kits")); }

    OfflineKitContents write(const std::function<bool(const KitWriteProgress &)> &progress = {}, bool mayRemove = true)
    {
        return OfflineKit::write(
            m_context, parent(), kNow, m_copier, [mayRemove] { return mayRemove; }, progress);
    }

    // The message of the error write() throws, or "no error".
    std::string failure()
    {
        try {
            (void)write();
        } catch (const Error &error) {
            return error.what();
        }
        return "no error";
    }

    QTemporaryDir m_folder;
    kittest::SavedPackage m_package;
    QString m_bundle;
    OfflineKit::Context m_context;
    CopyfileKitCopier m_copier;
};

TEST_F(OfflineKitTest, AWholeKitPassesSha256sumAndListsItsFilesInOrder)
{
    QList<KitWriteProgress> reports;
    const OfflineKitContents contents = write([&](const KitWriteProgress &progress) {
        reports << progress;
        return true;
    });

    const QString kit = parent() + QLatin1Char('/') + kKitName;
    const QString package = QStringLiteral("OpenCore-Patcher-2.4.1.pkg");
    EXPECT_EQ(contents, (OfflineKitContents{kit,
                                            {QStringLiteral("START HERE.html"), m_context.planFileName, package,
                                             QStringLiteral("Tessary.app"), QStringLiteral("SHA256SUMS")},
                                            true,
                                            true}));
    const QString checked = checkSums(kit);
    EXPECT_EQ(checked, m_context.planFileName + QStringLiteral(": OK\n") + package
                           + QStringLiteral(": OK\nTessary.app/Contents/MacOS/Tessary: OK\nSTART HERE.html: OK\n"));
    // The package's line carries the computed digest in lower case, though the offer's is in capitals.
    const QString sums = QString::fromUtf8(readBytes(kit + QStringLiteral("/SHA256SUMS")));
    EXPECT_TRUE(sums.contains(m_package.record.sha256 + QStringLiteral("  ") + package + QLatin1Char('\n')));
    EXPECT_TRUE(sums.endsWith(QStringLiteral("  START HERE.html\n")));
    EXPECT_EQ(QStringList(contents.files).size(), entriesOf(kit).size());
    EXPECT_EQ(treeOf(kit + QStringLiteral("/Tessary.app")).join(QLatin1Char('\n')),
              treeOf(m_bundle).join(QLatin1Char('\n')));
    EXPECT_EQ(readBytes(kit + QLatin1Char('/') + package), readBytes(m_package.record.path));
    const QString guide = QString::fromUtf8(readBytes(kit + QStringLiteral("/START HERE.html")));
    EXPECT_TRUE(guide.contains(QStringLiteral("Included · verified")));

    // Items in order, bytes never above the total and never falling, the last report whole.
    ASSERT_FALSE(reports.isEmpty());
    const qint64 total = reports.first().totalBytes;
    EXPECT_EQ(total, m_context.planHTML.toUtf8().size() + m_package.record.size + *KitPayloadSize::of(m_bundle));
    QStringList items;
    qint64 previous = 0;
    for (const KitWriteProgress &report : std::as_const(reports)) {
        EXPECT_EQ(report.itemCount, 5);
        EXPECT_EQ(report.totalBytes, total);
        EXPECT_LE(report.copiedBytes, total);
        EXPECT_GE(report.copiedBytes, previous);
        previous = report.copiedBytes;
        if (items.isEmpty() || items.last() != report.item)
            items << report.item;
    }
    EXPECT_EQ(items, (QStringList{m_context.planFileName, package, QStringLiteral("Tessary.app"),
                                  QStringLiteral("START HERE.html"), QStringLiteral("SHA256SUMS")}));
    EXPECT_EQ(reports.last(), (KitWriteProgress{total, total, QStringLiteral("SHA256SUMS"), 5, 5}));
}

TEST_F(OfflineKitTest, NameClashesGetANumberAndSeparatorsAreReplaced)
{
    m_context.appBundle.reset();
    m_context.offer.reset();
    EXPECT_EQ(write().folder, parent() + QLatin1Char('/') + kKitName);
    EXPECT_EQ(write().folder, parent() + QLatin1Char('/') + kKitName + QStringLiteral(" 2"));
    EXPECT_EQ(write().folder, parent() + QLatin1Char('/') + kKitName + QStringLiteral(" 3"));

    m_context.modelId = QStringLiteral("Mac/Book:1");
    m_context.targetName = QStringLiteral("15:1/x");
    EXPECT_EQ(OfflineKit::folderName(m_context, kNow),
              QStringLiteral("Tessary Recovery Kit – Mac-Book-1 – macOS 15-1-x – 2026-03-07"));
}

TEST_F(OfflineKitTest, AStopAtTheFirstReportLeavesNoFolderOrAnEmptyOne)
{
    for (const bool mayRemove : {true, false}) {
        try {
            (void)write([](const KitWriteProgress &) { return false; }, mayRemove);
            ADD_FAILURE() << "no error";
        } catch (const KitCopyError &error) {
            EXPECT_EQ(error, KitCopyError::cancelledByPerson());
        }
        if (mayRemove) {
            EXPECT_EQ(entriesOf(parent()), QStringList());
        } else {
            EXPECT_EQ(entriesOf(parent()), QStringList{kKitName});
            EXPECT_EQ(entriesOf(parent() + QLatin1Char('/') + kKitName), QStringList());
        }
    }
}

TEST_F(OfflineKitTest, AStopAfterTheAppCopyRemovesEverythingEvenReadOnlyFolders)
{
    ASSERT_EQ(::chmod(QFile::encodeName(m_bundle + QStringLiteral("/Contents/Resources")).constData(), 0555), 0);
    EXPECT_THROW((void)write([](const KitWriteProgress &progress) {
                     return progress.item != QStringLiteral("START HERE.html");
                 }),
                 KitCopyError);
    EXPECT_EQ(entriesOf(parent()), QStringList());
    ::chmod(QFile::encodeName(m_bundle + QStringLiteral("/Contents/Resources")).constData(), 0755);
}

TEST_F(OfflineKitTest, RefusesBadInputsBeforeCreatingAnything)
{
    const std::string packageChanged =
        "The saved OpenCore Legacy Patcher package changed since Tessary verified it, so "
        "it wasn’t copied. Download it again.";
    const std::string identify = "Tessary couldn’t identify its own app bundle for the recovery kit.";
    const QString plist = m_bundle + QStringLiteral("/Contents/Info.plist");
    struct Case
    {
        const char *name;
        std::function<void()> change;
        std::string message;
    };
    const QList<Case> cases = {
        {"package changed after verification", [&] { kittest::writeBytes(m_package.record.path, "tampered"); },
         packageChanged},
        {"package file missing", [&] { m_context.patcher->path += QStringLiteral(".gone"); }, packageChanged},
        {"record of another digest", [&] { m_context.patcher->sha256 = QString(64, QLatin1Char('b')); },
         packageChanged},
        {"another program's identifier",
         [&] {
             kittest::writeBytes(
                 plist, kittest::infoPlist(QStringLiteral("com.example.Other"), QStringLiteral("Tessary")).toUtf8());
         },
         identify},
        {"an executable path that climbs",
         [&] {
             kittest::writeBytes(
                 plist,
                 kittest::infoPlist(QStringLiteral("com.quenwick.Corbelan.dev"), QStringLiteral("../x")).toUtf8());
         },
         identify},
        {"no Info.plist", [&] { QFile::remove(plist); }, identify},
        {"not an app", [&] { m_context.appBundle = m_folder.filePath(QStringLiteral("saved")); }, identify},
        {"executable missing", [&] { QFile::remove(m_bundle + QStringLiteral("/Contents/MacOS/Tessary")); },
         "Tessary couldn’t read its app to prepare an offline copy."},
        {"plan name that leaves the folder", [&] { m_context.planFileName = QStringLiteral("../plan.html"); },
         "The plan’s file name can’t be used in a recovery kit."},
        {"plan named like the checksum list", [&] { m_context.planFileName = QStringLiteral("SHA256SUMS"); },
         "The plan’s file name can’t be used in a recovery kit."},
        // Names the kit's own check would refuse: the writer keeps to the verifier's rule.
        {"plan name with a line separator", [&] { m_context.planFileName = QStringLiteral("Plan\u2028.html"); },
         "The plan’s file name can’t be used in a recovery kit."},
        {"plan name with a next-line mark", [&] { m_context.planFileName = QStringLiteral("Plan\u0085.html"); },
         "The plan’s file name can’t be used in a recovery kit."},
        {"plan that is not a page", [&] { m_context.planFileName = QStringLiteral("plan.txt"); },
         "The plan’s file name can’t be used in a recovery kit."},
        {"plan page in capitals", [&] { m_context.planFileName = QStringLiteral("Plan.HTML"); },
         "The plan’s file name can’t be used in a recovery kit."},
        {"plan name starting with a combining mark",
         [&] { m_context.planFileName = QStringLiteral("\u0301Plan.html"); },
         "The plan’s file name can’t be used in a recovery kit."},
        // Its file name and its checksum line would be encoded differently.
        {"plan name with a lone surrogate",
         [&] { m_context.planFileName = QStringLiteral("Plan ") + QChar(0xD800) + QStringLiteral(".html"); },
         "The plan’s file name can’t be used in a recovery kit."},
        {"empty plan", [&] { m_context.planHTML.clear(); }, PlanExportError::invalidDocument().what()},
    };
    for (const Case &test : cases) {
        SetUp();
        test.change();
        EXPECT_EQ(failure(), test.message) << test.name;
        EXPECT_EQ(entriesOf(parent()), QStringList()) << test.name;
    }
}

// A saved package changed while it is being copied is refused before the list names it: the
// bytes copied are hashed as they are read, and nothing of the kit stays.
TEST_F(OfflineKitTest, APackageChangedWhileItIsCopiedIsRefusedAndLeavesNothing)
{
    // Larger than one copy chunk, so the copy reports before it reaches the last byte.
    m_package = kittest::makePackage(m_package.record.path, 20 * 1024 * 1024 + 7);
    m_context.offer = m_package.offer;
    m_context.patcher = m_package.record;
    const QString packageName = QStringLiteral("OpenCore-Patcher-2.4.1.pkg");
    bool changed = false;
    try {
        (void)write([&](const KitWriteProgress &progress) {
            // After the first chunk of the package, before its last byte is copied.
            if (progress.item == packageName && !changed && progress.copiedBytes > m_context.planHTML.toUtf8().size()) {
                QFile file(m_package.record.path);
                EXPECT_TRUE(file.open(QIODevice::ReadWrite) && file.seek(m_package.record.size - 1)
                            && file.write("!", 1) == 1);
                changed = true;
            }
            return true;
        });
        ADD_FAILURE() << "no error";
    } catch (const OfflineKitError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("The saved OpenCore Legacy Patcher package changed since Tessary "
                                                  "verified it, so it wasn’t copied. Download it again."));
    }
    EXPECT_TRUE(changed);
    EXPECT_EQ(entriesOf(parent()), QStringList());
}

// What becomes of a plan name: written and then verified by the kit's own check, refused before
// anything is written, or either of the two where it rests on where the text library puts a
// cluster boundary after the line's digest.
enum class NameFate { Written, Refused, Either };

struct NameCase
{
    const char *name;
    QString planFileName;
    NameFate fate;
};

// An ASCII plan name of exactly `bytes` bytes.
QString nameOfBytes(int bytes)
{
    return QString(bytes - 5, QLatin1Char('p')) + QStringLiteral(".html");
}

// The writer and the kit's check read every name alike: no name is written that the check then
// refuses, and no name that cannot be written gets past the writer's first checks.
class OfflineKitNameTest : public OfflineKitTest, public ::testing::WithParamInterface<NameCase>
{
};

TEST_P(OfflineKitNameTest, IsWrittenAndVerifiedOrRefusedBeforeAnythingIsWritten)
{
    // The name is the point; without the package and the app each kit is small.
    m_context.offer.reset();
    m_context.appBundle.reset();
    m_context.planFileName = GetParam().planFileName;

    std::optional<OfflineKitContents> contents;
    std::string refusal;
    try {
        contents = write();
    } catch (const Error &error) {
        refusal = error.what();
    }

    if (contents) {
        EXPECT_NE(GetParam().fate, NameFate::Refused);
        const OfflineKitIntegrity integrity = OfflineKitIntegrityVerifier::verify(contents->folder);
        EXPECT_EQ(integrity.outcome, OfflineKitIntegrity::Outcome::Verified) << integrity.explanation.toStdString();
        EXPECT_EQ(integrity.listedFiles, 2);
        EXPECT_TRUE(QFileInfo::exists(contents->folder + QLatin1Char('/') + GetParam().planFileName));
        return;
    }
    EXPECT_NE(GetParam().fate, NameFate::Written) << refusal;
    const bool tooLong = GetParam().planFileName.toUtf8().size() > 234;
    EXPECT_EQ(refusal, tooLong ? "The plan’s file name is too long for a recovery kit, so nothing was written."
                               : "The plan’s file name can’t be used in a recovery kit.");
    EXPECT_EQ(entriesOf(parent()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Names, OfflineKitNameTest,
    ::testing::Values(
        // Marks that join the character before them, at the start of the name: that character
        // is the second space after the digest.
        NameCase{"spacing_mark_first", QStringLiteral("\u0903Plan.html"), NameFate::Either},
        NameCase{"combining_mark_first", QStringLiteral("\u0301Plan.html"), NameFate::Either},
        NameCase{"joiner_first", QStringLiteral("\u200DPlan.html"), NameFate::Either},
        NameCase{"skin_tone_first", QStringLiteral("\U0001F3FD Plan.html"), NameFate::Either},
        NameCase{"spacing_mark_inside", QStringLiteral("Plan \u0915\u0903.html"), NameFate::Written},
        NameCase{"combining_mark_inside", QStringLiteral("Cafe\u0301 Plan.html"), NameFate::Written},
        NameCase{"emoji_joined_family", QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467 Plan.html"),
                 NameFate::Written},
        NameCase{"emoji_rainbow_flag", QStringLiteral("\U0001F3F3\uFE0F\u200D\U0001F308 Plan.html"), NameFate::Written},
        NameCase{"emoji_country_flags", QStringLiteral("\U0001F1FA\U0001F1F8\U0001F1E9\U0001F1EA Plan.html"),
                 NameFate::Written},
        NameCase{"emoji_lone_regional_indicator", QStringLiteral("\U0001F1FA Plan.html"), NameFate::Written},
        NameCase{"emoji_skin_tone", QStringLiteral("\U0001F44D\U0001F3FD Plan.html"), NameFate::Written},
        // The plan is written under a temporary name 21 bytes longer, and a file name holds at
        // most 255 bytes.
        NameCase{"bytes_200", nameOfBytes(200), NameFate::Written},
        NameCase{"bytes_234", nameOfBytes(234), NameFate::Written},
        NameCase{"bytes_235", nameOfBytes(235), NameFate::Refused},
        NameCase{"bytes_239", nameOfBytes(239), NameFate::Refused},
        NameCase{"bytes_255", nameOfBytes(255), NameFate::Refused},
        NameCase{"bytes_256", nameOfBytes(256), NameFate::Refused},
        NameCase{"bytes_260", nameOfBytes(260), NameFate::Refused},
        // Two bytes a letter: 233 and 235 bytes.
        NameCase{"accented_bytes_233", QString(114, QChar(0x00E9)) + QStringLiteral(".html"), NameFate::Written},
        NameCase{"accented_bytes_235", QString(115, QChar(0x00E9)) + QStringLiteral(".html"), NameFate::Refused},
        // Four bytes a picture and three its joiner: 233 bytes, then 237.
        NameCase{"emoji_bytes_233", QStringLiteral("\U0001F468\u200D").repeated(32) + QStringLiteral("\U0001F468.html"),
                 NameFate::Written},
        NameCase{"emoji_bytes_237", QStringLiteral("\U0001F468\u200D").repeated(33) + QStringLiteral("x.html"),
                 NameFate::Refused}),
    CaseName());

TEST_F(OfflineKitTest, WithoutASavedPackageOrAppTheKitSaysSo)
{
    m_context.patcher.reset();
    m_context.appBundle.reset();
    QList<KitWriteProgress> reports;
    const OfflineKitContents contents = write([&](const KitWriteProgress &progress) {
        reports << progress;
        return true;
    });
    EXPECT_FALSE(contents.includesPatcher);
    EXPECT_FALSE(contents.includesTessary);
    EXPECT_EQ(reports.last().itemCount, 3);
    EXPECT_FALSE(checkSums(contents.folder).isEmpty());
    const QString guide = QString::fromUtf8(readBytes(contents.folder + QStringLiteral("/START HERE.html")));
    EXPECT_TRUE(guide.contains(QStringLiteral("Offline kit incomplete — OCLP package missing.")));
    EXPECT_TRUE(guide.contains(QStringLiteral("This kit does not contain the Tessary app.")));
    EXPECT_EQ(readBytes(contents.folder + QStringLiteral("/SHA256SUMS")).count('\n'), 2);
}

// Writes the kit in a child process that kills itself with SIGKILL at progress report `killAt`,
// so nothing of the writer gets to clean up. Answers whether the child was killed.
bool writeAndKillAt(const OfflineKit::Context &context, const QString &parent, int killAt)
{
    const pid_t child = ::fork();
    if (child == 0) {
        int reports = 0;
        try {
            (void)OfflineKit::write(
                context, parent, kNow, CopyfileKitCopier(), [] { return true; },
                [&](const KitWriteProgress &) {
                    if (++reports == killAt)
                        ::raise(SIGKILL);
                    return true;
                });
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    EXPECT_GT(child, 0);
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Kill points are drawn from a seeded generator over the progress reports of one write, so every
// run is the same; a point past the last report lets the write finish.
TEST(OfflineKitKillTest, AKilledWriterLeavesNoKitAPartialOneOrAWholeOne)
{
    QTemporaryDir folder(kittest::memoryTemplate());
    const QString inputs = folder.filePath(QStringLiteral("inputs"));
    OfflineKit::Context context = kittest::makeContext();
    // Small, so fifty writes stay quick, yet the package spans two copy chunks' worth of reports.
    const kittest::SavedPackage package = kittest::makePackage(inputs + QStringLiteral("/saved.pkg"), 300000);
    context.offer = package.offer;
    context.patcher = package.record;
    context.appBundle = kittest::makeBundle(inputs, QStringLiteral("com.quenwick.Corbelan"), 12);
    const QStringList app = treeOf(*context.appBundle);

    const QString counted = folder.filePath(QStringLiteral("counted"));
    QDir().mkpath(counted);
    int reportsOfAWholeWrite = 0;
    (void)OfflineKit::write(
        context, counted, kNow, CopyfileKitCopier(), [] { return true; },
        [&](const KitWriteProgress &) { return ++reportsOfAWholeWrite > 0; });

    QStringList names{QStringLiteral("OpenCore-Patcher-2.4.1.pkg"), QStringLiteral("SHA256SUMS"),
                      QStringLiteral("START HERE.html"), QStringLiteral("Tessary.app"), context.planFileName};
    names.sort();
    const QString expected = names.join(QLatin1Char('|'));

    std::mt19937 generator(20260307);
    std::uniform_int_distribution<int> killPoint(1, reportsOfAWholeWrite + 3);
    int partial = 0;
    int whole = 0;
    for (int run = 0; run < 50; ++run) {
        const int killAt = killPoint(generator);
        const QString parent = folder.filePath(QStringLiteral("run-%1").arg(run));
        QDir().mkpath(parent);
        EXPECT_EQ(writeAndKillAt(context, parent, killAt), killAt <= reportsOfAWholeWrite) << "run " << run;

        const QStringList kits = entriesOf(parent);
        ASSERT_LE(kits.size(), 1) << "run " << run;
        if (kits.isEmpty())
            continue;
        const QString kit = parent + QLatin1Char('/') + kits.first();
        if (!QFileInfo::exists(kit + QStringLiteral("/SHA256SUMS"))) {
            // Unfinished: no checksum list vouches for it, and it can be removed whole.
            ++partial;
            EXPECT_TRUE(QDir(kit).removeRecursively()) << "run " << run;
            EXPECT_FALSE(QFileInfo::exists(kit)) << "run " << run;
            continue;
        }
        ++whole;
        EXPECT_EQ(checkSums(kit).count(QStringLiteral(": OK\n")), 4) << "run " << run;
        EXPECT_EQ(entriesOf(kit).join(QLatin1Char('|')), expected) << "run " << run;
        // The list names only the app's executable; the rest of the copy must be whole as well.
        EXPECT_EQ(treeOf(kit + QStringLiteral("/Tessary.app")).join(QLatin1Char('\n')), app.join(QLatin1Char('\n')))
            << "run " << run;
    }
    // The seeded points reach both sides of the last step.
    EXPECT_GT(partial, 0);
    EXPECT_GT(whole, 0);
}

} // namespace
} // namespace corbelan

// Times the recovery kit's copier against `cp -a` on a 2 GiB tree of mixed file sizes, and the
// whole kit job against the same work done by the tools: the program's own writer followed by
// its own check of the kit against its SHA256SUMS, against `cp -a` of a kit of the same files
// followed by `sha256sum -c` of that kit's SHA256SUMS. Each pair alternates which side goes
// first; the medians of each side and of its two steps, their ratio and the load average close
// the output.
// Usage:
//   build/bench/kit_write_bench [MiB=2048] [rounds=3]
//   build/bench/kit_write_bench --guides FOLDER   (writes START HERE pages for the screenshots)
#include "compat/plan/InstallationGuide.h"
#include "foundation/AtomicFile.h"
#include "foundation/Sha256.h"
#include "kit/CopyfileKitCopier.h"
#include "kit/OfflineKit.h"
#include "kit/OfflineKitIntegrityVerifier.h"
#include "kit/RecoveryKitGuide.h"
#include "media/PackageVerifier.h"
#include "system/CoreResourceBundle.h"

#include "support/BenchReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>
#include <vector>

using namespace corbelan;

namespace {

// True only if the program started, ended without crashing and returned 0; one that cannot be
// started makes waitForFinished answer false. An empty `folder` means the current directory. The
// wait has no time limit, as a copy of several GiB may take minutes.
bool run(const QString &program, const QStringList &arguments, const QString &folder = {})
{
    QProcess process;
    process.setWorkingDirectory(folder.isEmpty() ? QDir::currentPath() : folder);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void writeFile(const QString &path, qint64 bytes, int seed)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("could not write %s", qPrintable(path));
    // The block is never larger than the file, so a 4 KiB file costs a 4 KiB buffer rather than 4
    // MiB.
    QByteArray block(static_cast<qsizetype>(std::min<qint64>(bytes, qint64{4} * 1024 * 1024)), Qt::Uninitialized);
    // Without the shifted term the pattern would repeat every 256 bytes, because only the low byte
    // of index * 131 is kept. Mixing in index >> 11 changes it every 2048 bytes.
    for (qsizetype index = 0; index < block.size(); ++index)
        block[index] = static_cast<char>((index * 131 + seed) ^ (index >> 11));
    for (qint64 written = 0; written < bytes; written += block.size()) {
        block[0] = static_cast<char>(written >> 20); // no two blocks alike
        // The last write is cut to what remains: a 6 MiB file is one block of 4 MiB and then 2 MiB
        // of the next.
        file.write(block.constData(), std::min<qint64>(block.size(), bytes - written));
    }
}

// A bundle of the program's form whose files total `mebibytes`: one large executable, a few
// medium files, many of 1 MiB and 64 KiB, and a crowd of 4 KiB ones.
QString makeTree(const QString &parent, qint64 mebibytes)
{
    const QString bundle = parent + QStringLiteral("/Tessary.app");
    QDir().mkpath(bundle + QStringLiteral("/Contents"));
    // The executable named here, Tessary, is the large file written below as
    // Contents/MacOS/Tessary; the two names must stay the same.
    writeFileAtomically(bundle + QStringLiteral("/Contents/Info.plist"),
                        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
                        "<string>com.quenwick.Corbelan</string><key>CFBundleExecutable</key><string>Tessary</string>"
                        "</dict></plist>");
    const qint64 mib = qint64{1024} * 1024;
    // One unit is 1 MiB at the default size, and the mix adds up to 2048 units: 768 + 8 * 64 + 384
    // + 5120 / 16 + 16384 / 256. A smaller tree keeps the number of files and shrinks each one: at
    // 64 MiB a unit is 32 KiB and the smallest files are 128 bytes.
    const qint64 unit = mebibytes * mib / 2048; // the mix below is for 2048 MiB
    writeFile(bundle + QStringLiteral("/Contents/MacOS/Tessary"), 768 * unit, 1);
    for (int index = 0; index < 8; ++index)
        writeFile(bundle + QStringLiteral("/Contents/Frameworks/f%1.dylib").arg(index), 64 * unit, index);
    // The remainder spreads the files over folders: 384 over 16 here, 24 in each, then 80 in each
    // of 64 and 128 in each of 128. With the executable and the eight libraries they make the
    // 21,897 files main announces, so a change to a count here must be carried over there.
    for (int index = 0; index < 384; ++index)
        writeFile(bundle + QStringLiteral("/Contents/Resources/r%1/m%2.bin").arg(index % 16).arg(index), unit, index);
    for (int index = 0; index < 5120; ++index)
        writeFile(bundle + QStringLiteral("/Contents/Resources/s%1/k%2.dat").arg(index % 64).arg(index), unit / 16,
                  index);
    for (int index = 0; index < 16384; ++index)
        writeFile(bundle + QStringLiteral("/Contents/Resources/t%1/t%2.txt").arg(index % 128).arg(index), unit / 256,
                  index);
    ::sync(); // the source's writeback is not the copy's to pay
    return bundle;
}

int writeGuides(const QString &folder)
{
    QDir().mkpath(folder);
    RecoveryKitGuide::Facts base;
    base.modelName = QStringLiteral("MacBook Pro (15-inch, Mid 2015)");
    base.modelId = QStringLiteral("MacBookPro11,4");
    base.currentOS = QStringLiteral("12.7.6");
    base.targetName = QStringLiteral("Sequoia");
    base.routeLabel = QStringLiteral("Possible with OpenCore Legacy Patcher");
    base.planFileName = QStringLiteral("Tessary Plan (MacBookPro11,4).html");
    base.includesTessary = true;
    base.appVersion = QStringLiteral("1.4.0");
    base.knowledgeVersion = QStringLiteral("2025.06.1");
    base.created = QDateTime::currentDateTimeUtc();
    const RecoveryKitGuide::Facts::Patcher patcher{
        QStringLiteral("2.4.1"), false, QStringLiteral("OpenCore-Patcher-2.4.1.pkg"),
        QStringLiteral("https://github.com/dortania/OpenCore-Legacy-Patcher/releases/tag/2.4.1"),
        QString(64, QLatin1Char('a'))};

    QList<QPair<QString, RecoveryKitGuide::Facts>> pages;
    // Each page starts again from `base`, so a route, patcher or snapshot set for one page does
    // not carry over into the next.
    RecoveryKitGuide::Facts facts = base;
    facts.routeLabel = QStringLiteral("Not established");
    pages << qMakePair(QStringLiteral("unknown"), facts);
    facts = base;
    facts.patcher = patcher;
    facts.guideRoute = QStringLiteral("oclp");
    facts.snapshot = InstallationGuideSnapshot{true, USBEvidence::Found, USBEvidence::Missing, true};
    pages << qMakePair(QStringLiteral("patcher-with-package"), facts);
    facts = base;
    facts.patcher = patcher;
    // `facts.patcher` holds its own copy, so dropping the file and marking a prerelease leaves
    // `patcher` as it was.
    facts.patcher->includedFile.reset();
    facts.patcher->prerelease = true;
    pages << qMakePair(QStringLiteral("patcher-without-package"), facts);
    facts = base;
    facts.modelId = QStringLiteral("iMac20,2");
    facts.routeLabel = QStringLiteral("Supported by Apple");
    facts.guideRoute = QStringLiteral("appleUpgrade");
    pages << qMakePair(QStringLiteral("apple-upgrade"), facts);
    facts = base;
    facts.routeLabel = QStringLiteral("Possible on Intel");
    facts.guideRoute = QStringLiteral("intel");
    facts.manual = true;
    pages << qMakePair(QStringLiteral("hand-entered"), facts);
    // The first of each pair becomes the file name, and each path is printed once its page is
    // written.
    for (const auto &[name, page] : std::as_const(pages)) {
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".html");
        writeFileAtomically(path, RecoveryKitGuide::html(page).toUtf8());
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}

// A kit for a 2015 MacBook Pro of the bundle at `source` and the patcher package at `package`.
OfflineKit::Context kitContext(const QString &source, const QString &package, const QString &packageDigest)
{
    OfflineKit::Context context;
    context.modelName = QStringLiteral("MacBook Pro");
    context.modelId = QStringLiteral("MacBookPro11,4");
    context.targetName = QStringLiteral("Sequoia");
    context.planHTML = QStringLiteral("<!doctype html><title>Plan</title>");
    context.planFileName = QStringLiteral("plan.html");
    context.knowledgeVersion = QStringLiteral("bench");
    context.appBundle = source;
    // Offer and record get the same digest, which main computes from the package file, and the
    // size is read from that file too. All three therefore describe the package actually on disk,
    // which must exist before this is called.
    PatcherDownloadOffer offer;
    offer.version = QStringLiteral("2.4.1");
    offer.channel = QStringLiteral("stable");
    offer.sha256 = packageDigest;
    PatcherDownloadRecord record;
    record.path = package;
    record.sha256 = packageDigest;
    record.size = QFileInfo(package).size();
    context.offer = offer;
    context.patcher = record;

    return context;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to exist before the next statement, because applicationDirPath needs the application
    // object.
    QCoreApplication application(argc, argv);
    // The build lays the bundle out in build/bin; this program lives in build/bench.
    CoreResourceBundle::setSearchRoots({QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")});
    const QStringList arguments = QCoreApplication::arguments();
    // Taken only with exactly one folder after it. A bare --guides falls through, is read as a
    // size of 0 and ends in the usage message.
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--guides"))
        return writeGuides(arguments.at(2));
    const qint64 mebibytes = arguments.size() > 1 ? arguments.at(1).toLongLong() : 2048;
    const int rounds = arguments.size() > 2 ? arguments.at(2).toInt() : 3;
    // Text that is not a number converts to 0, so it is turned away here as well.
    if (mebibytes < 64 || rounds < 1) {
        std::fprintf(stderr, "usage: %s [MiB>=64] [rounds>=1] | --guides FOLDER\n", argv[0]);
        return 2;
    }

    QTemporaryDir folder;
    std::printf("writing a %lld MiB tree of 21,897 files in %s ...\n", static_cast<long long>(mebibytes),
                qPrintable(folder.path()));
    // Writing the tree takes a while, and output sent to a pipe would otherwise sit in the buffer
    // until later.
    std::fflush(stdout);
    const QString source = makeTree(folder.filePath(QStringLiteral("source")), mebibytes);
    // Beside the bundle, not inside it, so the plain copy comparison, which copies the bundle
    // alone, does not include these 64 MiB.
    const QString package = folder.filePath(QStringLiteral("source/OpenCore-Patcher.pkg"));
    writeFile(package, qint64{64} * 1024 * 1024, 7);
    const std::optional<QString> packageDigest = PackageVerifier::sha256(package);

    const OfflineKit::Context context = kitContext(source, package, *packageDigest);

    const QString target = folder.filePath(QStringLiteral("target"));
    const CopyfileKitCopier copier;
    // Runs before each timed side and outside its timing. The old copy must go because `cp -a`
    // into an existing target/copy would put the bundle inside it instead of creating it. The sync
    // that follows writes out what earlier rounds left pending, so the next side does not compete
    // with it.
    const auto clean = [&] {
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        ::sync();
    };
    const bench::Sides copies = bench::alternate(
        rounds,
        [&] {
            clean();
            return bench::secondsOf([&] { copier.copy(source, target + QStringLiteral("/copy"), {}); });
        },
        [&] {
            clean();
            return bench::secondsOf([&] {
                run(QStringLiteral("cp"), {QStringLiteral("-a"), source, target + QStringLiteral("/copy")});
            });
        });
    // The tools get the very files the program writes: a kit written once beforehand, whose
    // folder `cp -a` copies and whose list `sha256sum -c` checks.
    const QString reference = folder.filePath(QStringLiteral("reference"));
    // Kept outside `target`, which `clean` empties before each run; the reference has to last
    // through all the rounds.
    QDir().mkpath(reference);
    const QString referenceKit =
        OfflineKit::write(context, reference, QDateTime::currentDateTime(), copier, [] { return true; }, {}).folder;
    // The comparison takes one figure per side, the sum of both steps, so the steps are kept here.
    // Each side appends one entry per run, which lets the report below look them up by round
    // number.
    std::vector<double> writes;
    std::vector<double> checks;
    std::vector<double> toolCopies;
    std::vector<double> toolChecks;
    const bench::Sides wholes = bench::alternate(
        rounds,
        [&] {
            clean();
            // Declared outside the timed step because the check that follows needs the folder the
            // writer reports.
            OfflineKitContents kit;
            const double written = bench::secondsOf([&] {
                kit = OfflineKit::write(context, target, QDateTime::currentDateTime(), copier, [] { return true; }, {});
            });
            // The check the kit job runs on what it wrote: every listed file read back and hashed.
            const double checked = bench::secondsOf([&] {
                const OfflineKitIntegrity integrity = OfflineKitIntegrityVerifier::verifyWithProgress(
                    kit.folder, [](const KitVerificationProgress &) { return true; });
                // A kit that fails its check stops the program, so no time is reported for a
                // faulty write.
                if (integrity.outcome != OfflineKitIntegrity::Outcome::Verified)
                    qFatal("the written kit does not verify: %s", qPrintable(integrity.explanation));
            });
            writes.push_back(written);
            checks.push_back(checked);
            // Only the two steps count, not the cleaning before them: 4 s of writing and 2 s of
            // checking enter the comparison as 6 s.
            return written + checked;
        },
        [&] {
            clean();
            // `target` already exists, so `cp -a` creates the kit's own folder inside it, under
            // the same name. The checksum tool must run in that folder, since it looks up the
            // listed names from its working directory.
            const QString copy = target + QLatin1Char('/') + QFileInfo(referenceKit).fileName();
            const double copied = bench::secondsOf([&] {
                if (!run(QStringLiteral("cp"), {QStringLiteral("-a"), referenceKit, target}))
                    qFatal("cp -a failed");
            });
            const double checked = bench::secondsOf([&] {
                if (!run(QStringLiteral("sha256sum"),
                         {QStringLiteral("-c"), QStringLiteral("--quiet"), QStringLiteral("SHA256SUMS")}, copy))
                    qFatal("the copied kit does not verify");
            });
            toolCopies.push_back(copied);
            toolChecks.push_back(checked);
            return copied + checked;
        });
    QDir(target).removeRecursively();
    for (int round = 0; round < rounds; ++round) {
        const auto at = std::size_t(round);
        // One line per round, in round order whichever side went first, so an outlier behind a
        // median can be seen.
        std::printf("round %d: kit copy %.2f s, cp -a %.2f s, kit write %.2f s + check %.2f s, "
                    "cp -a %.2f s + sha256sum -c %.2f s\n",
                    round + 1, copies.ours[at], copies.theirs[at], writes[at], checks[at], toolCopies[at],
                    toolChecks[at]);
    }
    // The size of the bundle tree alone. It fits the plain copy; the comparison of whole kits is
    // given no size, as a kit is more than the bundle.
    const double bytes = static_cast<double>(mebibytes) * 1024 * 1024;
    bench::printComparison("kit copy (aim: ratio <= 1.1)", "kit", "cp -a", copies, "s", bytes);
    bench::printMedian("kit write", writes, "s");
    bench::printMedian("kit check", checks, "s");
    bench::printMedian("cp -a of the kit", toolCopies, "s");
    bench::printMedian("sha256sum -c of its SHA256SUMS", toolChecks, "s");
    bench::printComparison("kit write and check (aim: ratio < 1)", "kit", "cp -a + sha256sum -c", wholes, "s");
    return 0;
}

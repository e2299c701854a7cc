// Times the kit integrity verifier against `sha256sum -c --quiet SHA256SUMS` on the same recovery
// kit of about 2 GiB (warm page cache), alternating which goes first, and prints the median time of
// each, their ratio and the load average.
// Usage: build/bench/kit_verify_bench [MiB=2048] [rounds=3] [folder for the kit, default TMPDIR]
#include "foundation/Sha256.h"
#include "kit/OfflineKitIntegrityVerifier.h"

#include "support/BenchReport.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace corbelan;

namespace {

constexpr qint64 kMiB = qint64{1024} * 1024;

// Writes `bytes` of seeded pseudo-random data and answers its digest.
QString writeFile(const QString &path, qint64 bytes, quint32 seed)
{
    // Names may contain folders, as Tessary.app/bin/tessary does, so the parent is made first. The
    // first call also creates the kit folder itself.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::exit(1);
    QRandomGenerator random(seed);
    QByteArray block(static_cast<qsizetype>(std::min<qint64>(bytes, 8 * kMiB)), Qt::Uninitialized);
    Sha256 digest;
    for (qint64 left = bytes; left > 0;) {
        const qsizetype size = static_cast<qsizetype>(std::min<qint64>(left, block.size()));
        // fillRange counts 32-bit words, not bytes: a full 8 MiB block is 2,097,152 of them. The
        // block is refilled on each pass, and the digest takes the same `size` bytes that go to
        // the file, so nothing has to be read back. On the last pass `size` is just what is left.
        random.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        file.write(block.constData(), size);
        digest.add(QByteArrayView(block.constData(), size));
        left -= size;
    }
    return digest.finalHex();
}

} // namespace

int main(int argc, char **argv)
{
    const qint64 mebibytes = argc > 1 ? std::atoll(argv[1]) : 2048;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    // The kit goes where the third argument says, so the disk under test can be chosen.
    // QTemporaryDir replaces the XXXXXX with a unique suffix and removes the folder when main
    // returns.
    QTemporaryDir root(argc > 3 ? QString::fromLocal8Bit(argv[3]) + QStringLiteral("/tessary-verify-XXXXXX")
                                : QDir::tempPath() + QStringLiteral("/tessary-verify-XXXXXX"));
    const QString kit = root.filePath(QStringLiteral("Tessary Recovery Kit – MacBookPro11,4 – macOS Sequoia"));

    // The writer's layout: plan, package, the program's executable and the guide.
    const qint64 app = std::min<qint64>(96 * kMiB, mebibytes * kMiB / 8);
    // The package takes what the other three files leave, so the total is exactly the requested
    // size: the 240 KiB subtracted are the 180 and 60 KiB pages. At 2048 MiB the executable is
    // capped at 96 MiB; at 400 MiB it is an eighth, 50 MiB.
    const struct
    {
        const char *name;
        qint64 bytes;
    } files[] = {{"Tessary Plan.html", qint64{180} * 1024},
                 {"OpenCore-Patcher-2.4.1.pkg", mebibytes * kMiB - app - qint64{240} * 1024},
                 {"Tessary.app/bin/tessary", app},
                 {"START HERE.html", qint64{60} * 1024}};
    QByteArray sums;
    quint32 seed = 1;
    for (const auto &file : files) {
        const QString name = QString::fromUtf8(file.name);
        // The line format `sha256sum -c` reads: digest, two spaces, name. Names are relative to
        // the kit, which is why the tool is later run with the kit as its working directory.
        sums += (writeFile(kit + QLatin1Char('/') + name, file.bytes, seed++) + QStringLiteral("  ") + name + '\n')
                    .toUtf8();
    }
    QFile list(kit + QStringLiteral("/SHA256SUMS"));
    if (!list.open(QIODevice::WriteOnly) || list.write(sums) != sums.size())
        return 1;
    // QFile buffers its writes; closing puts the whole list on disk before either side reads it.
    list.close();

    bool verified = true;
    const bench::Sides sides = bench::alternate(
        rounds,
        [&] {
            return bench::secondsOf([&] {
                const OfflineKitIntegrity integrity = OfflineKitIntegrityVerifier::verifyWithProgress(
                    kit, [](const KitVerificationProgress &) { return true; });
                // Once false, this stays false through the later rounds, yet each check still runs
                // in full because its result is computed before the `&&`.
                verified = verified && integrity.outcome == OfflineKitIntegrity::Outcome::Verified;
            });
        },
        [&] {
            return bench::secondsOf([&] {
                QProcess process;
                process.setWorkingDirectory(kit);
                process.start(QStringLiteral("sha256sum"),
                              {QStringLiteral("-c"), QStringLiteral("--quiet"), QStringLiteral("SHA256SUMS")});
                // -1 waits without a limit, since hashing a large kit can outlast the default of
                // 30 seconds. The time includes starting the process.
                process.waitForFinished(-1);
                verified = verified && process.exitCode() == 0;
            });
        });
    const QString label = QStringLiteral("kit check of %1 MiB%2")
                              .arg(mebibytes)
                              .arg(verified ? QString() : QStringLiteral(" (a check FAILED)"));
    // The times are printed even after a failed check; the label then says so and the exit code is
    // 1.
    bench::printComparison(qPrintable(label), "verifier", "sha256sum -c", sides, "s",
                           static_cast<double>(mebibytes) * kMiB);
    return verified ? 0 : 1;
}

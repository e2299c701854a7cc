// Downloads one file from a server on 127.0.0.1 through CurlDownloadTransport (streamed to the
// staging folder and hashed on the way, as the downloader receives it) and with `curl -o` from the
// same server, alternating which goes first, and prints the median time of each, their ratio and
// the load average.
// Usage: patcher_download_bench [MiB=1024] [rounds=3]
#include "foundation/Sha256.h"
#include "media/CurlDownloadTransport.h"
#include "process/ProcessToolRunner.h"
#include "testing/LocalHttpServer.h"

#include "support/BenchReport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <future>
#include <unistd.h>

using namespace corbelan;

namespace {

// A generated file is served locally and fetched by two kinds of round, whose elapsed seconds go
// to bench::alternate. Both delete their download after reading the clock, so cleanup costs
// neither side anything and copies don't pile up. A failed round still returns a time but sets a
// shared flag, and main then exits without printing a comparison. Otherwise the transport's digest
// is checked against a fresh hash of the source, which decides both the printed label and the exit
// status.
double seconds(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// Writes the file one MiB at a time from a single reused block, so memory use doesn't grow with
// the size. A failed open, write, flush or sync answers false.
bool writeSource(const QString &path, qint64 mebibytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(qsizetype{1024} * 1024, Qt::Uninitialized);
    for (qint64 index = 0; index < mebibytes; ++index) {
        // Fills the whole block, which the uninitialised allocation relies on. A byte is the low
        // eight bits of offset * 131 xor the block number: offset 1 in block 2 gives 131 ^ 2 =
        // 129. Neighbouring blocks therefore differ, and the pattern returns after 256 blocks.
        for (qsizetype offset = 0; offset < block.size(); ++offset)
            block[offset] = static_cast<char>((offset * 131) ^ index);
        if (file.write(block) != block.size())
            return false;
    }
    // Written back before timing starts, so no round pays for the source's writeback.
    return file.flush() && ::fsync(file.handle()) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    const qint64 mebibytes = argc > 1 ? std::atoll(argv[1]) : 1024;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("source.bin"));
    if (!writeSource(source, mebibytes)) {
        std::fprintf(stderr, "could not write the source file\n");
        return 1;
    }
    const double bytes = static_cast<double>(mebibytes) * 1024.0 * 1024.0;
    LocalHttpServer server;
    server.setRoute("/package.pkg", {200, {}, source, {}, true, {}, {}});
    const QString url = server.url("/package.pkg");
    const QString staging = folder.filePath(QStringLiteral("staging"));
    const QString curlTarget = folder.filePath(QStringLiteral("curl.bin"));

    QString digest;
    bool failed = false;
    const auto transportRound = [&] {
        CurlDownloadTransport transport(staging);
        // Turns the completion callback into something the round can wait for. The callback holds
        // a reference to this local, which stays valid because the round doesn't go on until a
        // result has been set.
        std::promise<TransferResult> done;
        QElapsedTimer timer;
        timer.start();
        auto handle = transport.start(url, {}, std::nullopt, {},
                                      [&done](TransferResult result) { done.set_value(std::move(result)); });
        // Blocks until the callback has delivered, and the clock is read after that, so the time
        // runs from start to the finished result.
        const TransferResult result = done.get_future().get();
        const double elapsed = seconds(timer);
        const auto *staged = std::get_if<StagedDownload>(&result);
        if (!staged) {
            std::fprintf(stderr, "transport failed: %s\n", qPrintable(std::get<TransferError>(result).message));
            failed = true;
            return elapsed;
        }
        digest = staged->sha256.value_or(QString());
        QFile::remove(staged->path);
        return elapsed;
    };
    const auto curlRound = [&] {
        QElapsedTimer timer;
        timer.start();
        // The clock covers launching the curl process and waiting for it to exit, not just the
        // transfer. The -s option turns off the progress meter.
        const CommandResult result = ProcessToolRunner().run(
            QStringLiteral("/usr/bin/curl"), {QStringLiteral("-s"), QStringLiteral("-o"), curlTarget, url}, 600);
        const double elapsed = seconds(timer);
        if (result.status != 0) {
            std::fprintf(stderr, "curl failed: %s\n", qPrintable(result.error));
            failed = true;
        }
        QFile::remove(curlTarget);
        return elapsed;
    };
    const bench::Sides sides = bench::alternate(rounds, transportRound, curlRound);
    if (failed)
        return 1;
    // The digest is the one left by the last transport round. Hashing the source happens here,
    // after the timed rounds.
    const bool digestMatches = digest == sha256HexOfFile(source).value_or(QString());
    bench::printComparison(digestMatches ? "download (digest matches)" : "download (digest DIFFERS)",
                           "transport+sha256", "curl -o", sides, "s", bytes);
    return digestMatches ? 0 : 1;
}

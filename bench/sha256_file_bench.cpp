// Hashes one file with sha256HexOfFile and with `openssl dgst -sha256`, alternating which goes
// first, and prints the median time of each, their ratio and the load average. Used by
// bench/sha256.sh, which makes the file.
// Usage: sha256_file_bench FILE [rounds=5]
#include "foundation/Sha256.h"

#include "support/BenchReport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <cstdlib>

using namespace corbelan;

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s FILE [rounds]\n", argv[0]);
        return 2;
    }
    QCoreApplication application(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    QString ours;
    QString theirs;
    const bench::Sides sides = bench::alternate(
        rounds, [&] { return bench::secondsOf([&] { ours = sha256HexOfFile(path).value_or(QString()); }); },
        [&] {
            return bench::secondsOf([&] {
                QProcess openssl;
                openssl.start(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-sha256"), path});
                openssl.waitForFinished(-1);
                theirs = QString::fromLatin1(openssl.readAllStandardOutput()).section(QLatin1Char(' '), -1).trimmed();
            });
        });
    const bool matches = !ours.isEmpty() && ours == theirs;
    bench::printComparison(matches ? "sha256 of a file (digests match)" : "sha256 of a file (digests DIFFER)",
                           "sha256HexOfFile", "openssl dgst", sides, "s", double(QFileInfo(path).size()));
    return matches ? 0 : 1;
}

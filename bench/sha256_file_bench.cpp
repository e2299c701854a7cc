// Hashes one file with sha256HexOfFile and prints the throughput. Used by bench/sha256.sh.
#include "foundation/Sha256.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    QElapsedTimer timer;
    timer.start();
    const auto digest = corbelan::sha256HexOfFile(path);
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    const double mebibytes = static_cast<double>(QFileInfo(path).size()) / (1024.0 * 1024.0);
    std::printf("%s  %.3f s  %.1f MiB/s\n", qPrintable(digest.value_or(QString())), seconds, mebibytes / seconds);
    return 0;
}

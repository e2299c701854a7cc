// Builds the hardware profile from a display listing of many entries and prints the time taken.
// The graphics list keeps each name once; a large listing must stay linear.
#include "system/HardwareScanner.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 110000;
    QJsonArray displays;
    for (int index = 0; index < count; ++index)
        displays.append(QJsonObject{{QStringLiteral("sppci_model"), QStringLiteral("GPU %1").arg(index)}});
    const QString listing = QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("SPDisplaysDataType"), displays}}).toJson(QJsonDocument::Compact));

    QElapsedTimer timer;
    timer.start();
    const corbelan::HardwareProfile profile = corbelan::HardwareScanner::parse(
        QStringLiteral("Mac14,2"), QStringLiteral("Apple M2"), QStringLiteral("1"), QStringLiteral("8589934592"),
        QStringLiteral("14.5"), QStringLiteral("23F79"), listing);
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    std::printf("%d display entries, %lld distinct names: %.3f s\n", count,
                static_cast<long long>(profile.graphics.size()), seconds);
    return 0;
}

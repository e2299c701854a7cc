// Builds the hardware profile from a display listing of many entries and prints the time taken.
// The graphics list keeps each name once; a large listing must stay linear.
#include "system/HardwareScanner.h"

#include "support/BenchReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char **argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 110000;
    QJsonArray displays;
    for (int index = 0; index < count; ++index)
        displays.append(QJsonObject{{QStringLiteral("sppci_model"), QStringLiteral("GPU %1").arg(index)}});
    const QString listing = QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("SPDisplaysDataType"), displays}}).toJson(QJsonDocument::Compact));

    std::vector<double> seconds;
    qsizetype distinct = 0;
    for (int round = 0; round < 5; ++round)
        seconds.push_back(corbelan::bench::secondsOf([&] {
            const corbelan::HardwareProfile profile = corbelan::HardwareScanner::parse(
                QStringLiteral("Mac14,2"), QStringLiteral("Apple M2"), QStringLiteral("1"),
                QStringLiteral("8589934592"), QStringLiteral("14.5"), QStringLiteral("23F79"), listing);
            distinct = profile.graphics.size();
        }));
    const QByteArray label = QStringLiteral("%1 display entries, %2 distinct names").arg(count).arg(distinct).toUtf8();
    corbelan::bench::printMedian(label.constData(), seconds, "s");
    return 0;
}

#pragma once

#include "KitFixtures.h"
#include "foundation/Sha256.h"

#include <QFile>
#include <QString>
#include <QStringList>

// Small recovery-kit folders for the verifier, the cache and the operation tests.
namespace corbelan::kittest {

inline const QString kPlanName = QStringLiteral("Tessary Plan.html");
inline const QString kPackageName = QStringLiteral("OpenCore-Patcher-2.4.1.pkg");
inline const QString kExecutableName = QStringLiteral("Tessary.app/bin/tessary");
inline const QString kGuideName = QStringLiteral("START HERE.html");

// The checksum-list line of a file.
inline QString sumLine(const QString &folder, const QString &name)
{
    return sha256Hex(readBytes(folder + QLatin1Char('/') + name)) + QStringLiteral("  ") + name;
}

// Writes `lines`, each ended by "\n", as the kit's SHA256SUMS.
inline void writeSums(const QString &folder, const QStringList &lines)
{
    writeBytes(folder + QStringLiteral("/SHA256SUMS"), (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

// A kit folder in the writer's layout: plan, package, the program's executable and the guide,
// listed in that order. `packageBytes` sizes the package. Answers the list's lines.
inline QStringList makeKitFolder(const QString &folder, qsizetype packageBytes = 3 * 1024 * 1024 + 11)
{
    writeBytes(folder + QLatin1Char('/') + kPlanName, QByteArrayLiteral("<!doctype html><title>Plan</title>"));
    writeBytes(folder + QLatin1Char('/') + kPackageName, patterned(packageBytes, 4));
    writeBytes(folder + QLatin1Char('/') + kExecutableName, patterned(70000, 5));
    writeBytes(folder + QLatin1Char('/') + kGuideName, QByteArrayLiteral("<!doctype html><title>Start</title>"));
    const QStringList lines{sumLine(folder, kPlanName), sumLine(folder, kPackageName), sumLine(folder, kExecutableName),
                            sumLine(folder, kGuideName)};
    writeSums(folder, lines);
    return lines;
}

} // namespace corbelan::kittest

#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace corbelan {

// One report of an installation of a macOS release on a Mac model, identified by `id`. The
// program interprets none of it; it goes back to the engine unchanged.
struct InstallationReport
{
    QString id;
    QString modelIdentifier;
    std::optional<QString> cpu;
    std::optional<QString> gpu;
    double targetMajor = 0;
    std::optional<QString> targetBuild;
    std::optional<QString> oclpVersion;
    std::optional<QString> installationMethod;
    QString rootPatchState;
    QString sourceType;
    QString sourceReference;
    QString outcome;
    // Per function of the Mac, as the report names it, its observed state.
    QMap<QString, QString> functions;
    std::optional<QString> testedAt;
    std::optional<QString> reportedAt;
    QString quality;
    QString verification;
    // The group of reports that share one origin.
    QString independenceGroup;
    qint64 dataRevision = 0;
    QStringList limitations;

    bool operator==(const InstallationReport &) const = default;
};

// Tested-installation evidence for one model and target.
struct InstallationEvidence
{
    QString level;
    QString rationale;
    QList<InstallationReport> reports;

    bool operator==(const InstallationEvidence &) const = default;
};

} // namespace corbelan

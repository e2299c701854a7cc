#pragma once

#include "media/PatcherDownloadOffer.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corbelan {

// Apple's security-update standing of a target.
struct SecurityUpdateStatus
{
    // "in-latest-batch", "not-in-latest-batch" or a word no reader knows.
    QString status;
    std::optional<QString> lastListed;
    std::optional<QString> date;
    // Only an explicit false means no security fixes were published.
    std::optional<bool> publishedCVEs;
    std::optional<QString> batch;

    bool operator==(const SecurityUpdateStatus &) const = default;
};

// Apple's side of one model and target.
struct AppleRecord
{
    // "supported", "not-supported", "below-minimum" or a word no reader knows.
    QString status;
    // Major of the newest release Apple supports for the model.
    std::optional<double> ceiling;
    // Ids of the assessment's sources.
    QStringList sources;
    SecurityUpdateStatus security;

    bool operator==(const AppleRecord &) const = default;
};

// The patcher release that applies to one model and target.
struct PatcherRelease
{
    QString version;
    // "stable"; any other text is a prerelease.
    QString channel;
    QString publishedAt;
    std::optional<QString> warning;

    bool operator==(const PatcherRelease &) const = default;
};

// One thing to check or work around, identified by `id`.
struct CompatibilityFinding
{
    QString id;
    // "blocker", "requirement", "limitation", "check" or a word no reader knows.
    QString severity;
    QString title;
    QString detail;
    // Ids of the assessment's sources.
    QStringList sources;

    bool operator==(const CompatibilityFinding &) const = default;
};

// One point on which the sources disagree, identified by `id`.
struct SourceConflict
{
    QString id;
    QString text;
    // Ids of the assessment's sources.
    QStringList sources;

    bool operator==(const SourceConflict &) const = default;
};

// The patcher's side of one model and target.
struct PatcherRecord
{
    // "not-needed", "stable", "prerelease", "blocked" or a word no reader knows.
    QString status;
    std::optional<PatcherRelease> release;
    // The reviewed package offer for that release.
    std::optional<PatcherDownloadOffer> download;
    // In the engine's order.
    QList<CompatibilityFinding> findings;
    QList<SourceConflict> conflicts;
    // Ids of the assessment's sources.
    QStringList sources;
    // Shown when `status` is none of the known words.
    std::optional<QString> reason;

    bool operator==(const PatcherRecord &) const = default;
};

// The compatibility of one model with one target, with Apple's side and the patcher's side.
struct CompatibilityRecord
{
    QString modelId;
    double targetMajor = 0;
    QString targetName;
    // The engine's route; not compared by the program.
    QString route;
    AppleRecord apple;
    PatcherRecord oclp;
    QString verifiedAt;
    QString knowledgeVersion;

    bool operator==(const CompatibilityRecord &) const = default;
};

} // namespace corbelan

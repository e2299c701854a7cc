#pragma once

#include "PlannerContext.h"
#include "PlannerProgress.h"
#include "compat/engine/SourceReference.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corbelan {

// One line of what the engine concluded from this Mac's preparation readings.
struct DetectedPreparationRow
{
    QString id;
    QString title;
    // The engine's word; the preparation screen tests the "storage" row for "below-reference".
    QString status;
    QString message;
    QString note;
    QString comparison;
    QList<SourceReference> sources;

    bool operator==(const DetectedPreparationRow &) const = default;
};

struct DetectedPreparation
{
    // The readings are of this Mac rather than a model entered by hand.
    bool local = false;
    std::optional<QString> checkedAt;
    QList<DetectedPreparationRow> rows;

    bool operator==(const DetectedPreparation &) const = default;
};

// Whether the plan asks the user to acknowledge an unsupported installation, and the statement.
struct UnsupportedAcknowledgment
{
    bool required = false;
    bool acknowledged = false;
    QString text;

    bool operator==(const UnsupportedAcknowledgment &) const = default;
};

struct ReadinessAssessment
{
    // "official", "verify", "hold" or a word no reader knows.
    QString grade;
    QString headline;
    QStringList reasons;
    QStringList next;

    bool operator==(const ReadinessAssessment &) const = default;
};

// One checklist task; its id is the key of the task's entry in `PlannerProgress::checks`.
struct PreparationTask
{
    QString id;
    QString title;
    QString explanation;
    bool confirmed = false;
    QList<SourceReference> sources;

    bool operator==(const PreparationTask &) const = default;
};

struct TroubleshootingAdvice
{
    QString id;
    QString title;
    QStringList actions;
    QString context;
    QString specificity;
    QList<SourceReference> sources;

    bool operator==(const TroubleshootingAdvice &) const = default;
};

// The plan the engine returns for an assessment, the saved answers and the environment. The
// texts are the engine's; the program only tests the few words noted above.
struct UpgradePlan
{
    std::optional<QString> phase;
    DetectedPreparation detectedPreparation;
    UnsupportedAcknowledgment acknowledgment;
    PlannerContext context;
    // The answers as the engine used them; entries it dropped are missing here.
    PlannerProgress progress;
    ReadinessAssessment readiness;
    // In display order.
    QList<PreparationTask> checklist;
    QList<TroubleshootingAdvice> troubleshooting;
    QList<SourceReference> references;

    bool operator==(const UpgradePlan &) const = default;
};

} // namespace corbelan

#pragma once

#include "compat/plan/UpgradePlan.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace corbelan {

// Where the checklist answers stand: not saved yet, saved, kept for this session only (the
// scenario has no key), or the last save failed.
enum class SaveState { Idle, Saved, SessionOnly, Failed };

// The plan of one scenario and what the user reviewed in it, as PlannerModel publishes it.
struct PlanState
{
    // The current plan; its progress is the only copy of the answers.
    UpgradePlan document;
    // About the restored answers; set at creation and by a save that kept an unreadable file.
    std::optional<QString> notice;
    // The last failed replan or save; cleared only by a save the store accepted.
    std::optional<QString> error;
    // The review keys under which the user reviewed the installation guidance, completed the
    // OpenCore hand-off and reviewed the offline-recovery notes; session only, never saved.
    std::optional<QString> installationReviewedFor;
    std::optional<QString> handoffReviewedFor;
    std::optional<QString> offlineReviewedFor;

    bool operator==(const PlanState &) const = default;
};

// Where the plan's files stand, as PlannerModel publishes it: the saved answers and the phone
// plan's sharing and export.
struct PlanFileState
{
    // The one-line save status shown under the checklist.
    QString saveStatus;
    SaveState saveState = SaveState::Idle;
    // Progress of the share picker.
    std::optional<QString> shareStatus;
    // The last share's or export's error.
    std::optional<QString> exportError;
    // The last saved copy, forgotten whenever the plan changes.
    std::optional<QUrl> exportedURL;

    bool operator==(const PlanFileState &) const = default;
};

} // namespace corbelan

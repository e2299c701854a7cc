#pragma once

#include "views/common/PreflightWidgets.h"
#include "views/preparation/PreparationControls.h"
#include "views/preparation/PreparationState.h"

namespace corbelan {

// The contents of the backup, storage and apps rows, computed from the derived state.
namespace PreparationRows {

[[nodiscard]] Tone backupTone(const PreparationState &state);
[[nodiscard]] QList<Fact> backupFacts(const PreparationState &state);
[[nodiscard]] QStringList backupSummary(const PreparationState &state);

[[nodiscard]] Tone storageTone(const PreparationState &state);
[[nodiscard]] QList<Fact> storageFacts(const PreparationState &state);
[[nodiscard]] QStringList storageSummary(const PreparationState &state);

// The rows, built afresh from the state; `highlight` comes from the pane's jump state.
[[nodiscard]] PreflightRow *backupRow(const PreparationState &state, const PreparationControls &controls, int highlight,
                                      QWidget *parent = nullptr);
[[nodiscard]] PreflightRow *storageRow(const PreparationState &state, const PreparationControls &controls,
                                       int highlight, QWidget *parent = nullptr);
[[nodiscard]] PreflightRow *appsRow(const PreparationState &state, const PreparationControls &controls, int highlight,
                                    QWidget *parent = nullptr);

} // namespace PreparationRows

} // namespace corbelan

#pragma once

#include "media/PatcherDownloader.h"
#include "models/KitOperation.h"

namespace corbelan {

// Work in progress reports many times a second: a transfer's byte counts, a kit job's progress.
// A screen's snapshot carries only what decides its controls (the work's phase, the job's
// identity, its result): `controlsOf` leaves the live values out, so two snapshots that draw the
// same controls are equal and progress never draws a screen again. Each widget that shows a live
// value follows its model itself, through a ScreenBinding of its own.

// The job's identity, destination and result, without its progress.
[[nodiscard]] KitOperation controlsOf(KitOperation job);
// The download's phase and what it ended with, without a running transfer's byte counts.
[[nodiscard]] PatcherDownloader::State controlsOf(PatcherDownloader::State download);

} // namespace corbelan

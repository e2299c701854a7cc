#pragma once

#include "views/common/PreflightWidgets.h"
#include "views/preparation/PreparationControls.h"

#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace corbelan::OpenCoreGuidance {

// Which hand-off the installation area offers, first match wins: add OpenCore to the found
// installer USB, install from it, or prepare an installer USB first.
enum class Handoff { AddOpenCore, Install, Prepare };
[[nodiscard]] Handoff handoff(const PreparationState &state);

[[nodiscard]] QString eyebrow(bool installerFound, bool compact);
// The status line of the two hand-offs with an installer found; empty for Prepare.
[[nodiscard]] QString handoffStatus(const PreparationState &state, Handoff handoff);

// How the OpenCore steps let the user reach the patcher, first match wins.
enum class PatcherAccess { OpenInstalled, InstallSavedPackage, GetPackageFirst };
[[nodiscard]] PatcherAccess patcherAccess(const PreparationInputs &in);

// A version as recorded by the patcher without its "v" or "V" prefix.
[[nodiscard]] QString withoutVersionPrefix(const QString &version);
// "Root patches from OCLP …": what the root-patch record says against this Mac's build; none
// without a recorded root-patch version.
[[nodiscard]] std::optional<QString> rootPatchLine(const PatcherStatus &patcher,
                                                   const std::optional<QString> &osVersion,
                                                   const std::optional<QString> &osBuild);
// The status lines of the patcher's technical details: the offer's, then (after the offer's
// download-state lines) this Mac's patcher state (never for a hand-entered Mac) and the last
// release check.
[[nodiscard]] QList<Fact> offerFacts(const PreparationInputs &in);
[[nodiscard]] QList<Fact> thisMacFacts(const PreparationInputs &in);

// The "next step" section of the installation area.
[[nodiscard]] QWidget *installationHandoff(const PreparationInputs &in, PreparationViewState &view,
                                           const PreparationControls &controls, QWidget *parent = nullptr);
// The OpenCore steps performed in the patcher, with their confirmation.
[[nodiscard]] QWidget *beginnerOpenCore(const PreparationInputs &in, const PreparationControls &controls,
                                        QWidget *parent = nullptr);
// What the recovery kit holds and, on the OpenCore route, what offline recovery cannot cover.
[[nodiscard]] QWidget *offlineRecoveryDetails(const PreparationInputs &in, PreparationViewState &view,
                                              const PreparationControls &controls, QWidget *parent = nullptr);
// The patcher's technical lines and links.
[[nodiscard]] QWidget *patcherDetail(const PreparationInputs &in, const PreparationControls &controls,
                                     QWidget *parent = nullptr);

} // namespace corbelan::OpenCoreGuidance

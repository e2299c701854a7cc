#pragma once

#include "compat/plan/InstallationGuideSnapshot.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace corbelan {

class InstallationGuide;

// The "START HERE.html" page of a recovery kit: one self-contained document that opens offline.
// Its Content-Security-Policy forbids every fetch and script; it has only its inline stylesheet
// (the installation guide's) and plain links to official documentation.
namespace RecoveryKitGuide {

// What the page says about one kit.
struct Facts
{
    struct Patcher
    {
        QString version;
        bool prerelease = false;
        std::optional<QString> includedFile; // the package's name in the kit, when it holds one
        QString releasePage;
        QString sha256;

        bool operator==(const Patcher &) const = default;
    };

    QString modelName;
    QString modelId;
    QString currentOS; // not shown
    QString targetName;
    // Whether `targetName` names a release (otherwise it holds the engine's words for none).
    bool targetChosen = true;
    QString routeLabel;
    QString planFileName;
    std::optional<Patcher> patcher;
    // Without `patcher`: the plan needs it, and this version reviewed no package of its release.
    bool packageUnreviewed = false;
    bool includesTessary = false;
    std::optional<QString> appVersion;
    QString knowledgeVersion;
    QDateTime created;
    std::optional<QString> guideRoute;
    std::optional<InstallationGuideSnapshot> snapshot;
    bool manual = false;

    bool operator==(const Facts &) const = default;
};

// The page, with the texts of InstallationGuide::shared(). Cannot fail.
[[nodiscard]] QString html(const Facts &facts);
// The page with the texts of `guide`.
[[nodiscard]] QString html(const Facts &facts, const InstallationGuide &guide);

// "./" and the percent-encoded plan name (Unicode letters, marks and digits and "-", "." and "_"
// kept as they are), or nothing for a name that is empty, is the guide itself, does not end in
// ".html" (any case), or holds "/", a backslash, "..", a line feed or a carriage return.
[[nodiscard]] std::optional<QString> localPlanLink(const QString &planFileName);

} // namespace RecoveryKitGuide
} // namespace corbelan

#pragma once

#include <QString>
#include <QStringList>

namespace corbelan {

// What one kit write put into its folder.
struct OfflineKitContents
{
    QString folder;
    // Top-level names: "START HERE.html", the plan, the package, "Tessary.app", "SHA256SUMS".
    QStringList files;
    bool includesPatcher = false;
    bool includesTessary = false;

    bool operator==(const OfflineKitContents &) const = default;
};

} // namespace corbelan

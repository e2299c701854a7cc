#pragma once

#include "PreparationTesting.h"

#include "views/preparation/PreparationControls.h"

#include <QStringList>
#include <QWidget>

namespace corbelan::testing {

inline const QDateTime kPaneNow(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);

inline PatcherDownloadOffer patcherOffer(const QString &channel = QStringLiteral("stable"))
{
    PatcherDownloadOffer offer;
    offer.version = QStringLiteral("2.4.1");
    offer.channel = channel;
    offer.publishedAt = QStringLiteral("2026-06-30");
    offer.fileName = QStringLiteral("OpenCore-Patcher.pkg");
    offer.url = QStringLiteral("https://github.com/dortania/OpenCore-Legacy-Patcher/releases/download/2.4.1/"
                               "OpenCore-Patcher.pkg");
    return offer;
}

// A plan of this Mac's reported hardware; on the OpenCore route with the reviewed offer.
inline PreparationInputs paneInputs(const QString &status, bool openCore)
{
    PreparationInputs in;
    in.assessment = preparationAssessment(status, openCore);
    if (openCore) {
        CompatibilityRecord record;
        record.oclp.download = patcherOffer();
        in.assessment.compatibility = record;
    }
    in.now = kPaneNow;
    in.recoveryUSB = scanOf({});
    in.osVersion = QStringLiteral("12.7.6");
    in.osBuild = QStringLiteral("21H1320");
    in.verdictLabel =
        openCore ? QStringLiteral("Possible with OpenCore Legacy Patcher") : QStringLiteral("Supported by Apple");
    in.saveIdle = false;
    in.saved = true;
    in.saveStatus = QStringLiteral("Saved");
    return in;
}

// A drive with the target's installer whose OpenCore files were not read.
inline RecoveryUSBReport openCoreUnknownDrive()
{
    RecoveryUSBReport drive = installerDrive();
    drive.openCoreFiles = USBEvidence::Unknown;
    return drive;
}

// A patcher installed and booted on this Mac, with root patches for build 24G84.
inline PatcherStatus patchedMac(const QString &rootPatchVersion = QStringLiteral("v2.4.1"))
{
    PatcherStatus patcher;
    patcher.installedVersion = QStringLiteral("2.4.1");
    patcher.bootedVersion = QStringLiteral("2.4.1");
    patcher.bootedModel = QStringLiteral("MacBookPro11,4");
    patcher.rootPatchVersion = rootPatchVersion;
    patcher.rootPatchOS = QStringLiteral("24.6.0 (24G84)");
    return patcher;
}

// Object names of the widgets below `root` whose names start with `prefix`.
inline QStringList namesUnder(const QWidget &root, const QString &prefix = {})
{
    QStringList names;
    for (const QObject *child : root.findChildren<QObject *>()) {
        if (!child->objectName().isEmpty() && child->objectName().startsWith(prefix))
            names << child->objectName();
    }
    return names;
}

} // namespace corbelan::testing

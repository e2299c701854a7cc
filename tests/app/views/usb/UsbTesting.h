#pragma once

#include "core/TestPrinters.h"
#include "design/LinkButton.h"
#include "design/ThemedLabel.h"
#include "kit/RecoveryUSBReport.h"

#include <QCoreApplication>
#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

namespace corbelan::testing {

// The child named `identifier` that shows with `root`; content replaced by a redraw is hidden
// at once and deleted later, so it does not count.
template <typename T = QWidget> T *shown(const QWidget &root, const QString &identifier)
{
    // Widgets added to a shown parent show once the event loop runs.
    QCoreApplication::processEvents();
    for (T *child : root.findChildren<T *>(identifier))
        if (child->isVisibleTo(&root))
            return child;
    return nullptr;
}

// The text of the shown label named `identifier`; empty when there is none.
inline QString labelText(const QWidget &root, const QString &identifier)
{
    const auto *label = shown<QLabel>(root, identifier);
    return label ? label->text() : QString();
}

// Every shown label text under `root`, in creation order.
inline QStringList shownTexts(const QWidget &root)
{
    QCoreApplication::processEvents();
    QStringList texts;
    for (const QLabel *label : root.findChildren<QLabel *>())
        if (label->isVisibleTo(&root) && !label->text().isEmpty())
            texts << label->text();
    return texts;
}

inline bool has(const QWidget &root, const QString &identifier)
{
    return shown(root, identifier) != nullptr;
}

inline bool enabled(const QWidget &root, const QString &identifier)
{
    const QWidget *child = shown(root, identifier);
    return child && child->isEnabled();
}

// A 32 GB drive holding macOS Sequoia's installer on a GUID layout with an EFI partition.
inline RecoveryUSBReport usbDrive(const QString &id = QStringLiteral("disk4"))
{
    RecoveryUSBReport drive;
    drive.id = id;
    drive.name = QStringLiteral("SanDisk Ultra");
    drive.sizeBytes = 32'000'000'000;
    drive.gptLayout = USBEvidence::Found;
    drive.efiPartition = USBEvidence::Found;
    drive.installerFiles = USBEvidence::Found;
    drive.installerName = QStringLiteral("Sequoia");
    drive.offlineKit = USBEvidence::Missing;
    drive.openCoreFiles = USBEvidence::Missing;
    return drive;
}

inline RecoveryUSBScan usbScan(QList<RecoveryUSBReport> drives, std::optional<QString> limitation = std::nullopt)
{
    RecoveryUSBScan scan;
    scan.drives = std::move(drives);
    scan.limitation = std::move(limitation);
    return scan;
}

} // namespace corbelan::testing

#pragma once

#include "TestPaths.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

// Three USB drives as the disk utility describes them (tests/fixtures/diskutil/usb-drives), each
// with one volume labelled TESSARY mounted at "@ROOT@/TESSARY": a stick formatted as one FAT
// file system on the whole disk, an SSD with an MBR (FDisk) partition map, and a stick with a
// GUID partition map and an EFI partition.
namespace corbelan::usbtest {

struct CapturedDrive
{
    const char *name; // the fixture files' prefix
    QString diskID;
    // The volume's own identifier, and whether `diskutil info` answers for it (only a partition
    // of a GUID disk is asked about, by the kit copy's volume check).
    QString volumeID;
    bool guid = false;
};

inline void PrintTo(const CapturedDrive &drive, std::ostream *out)
{
    *out << drive.name;
}

inline QList<CapturedDrive> capturedDrives()
{
    return {
        {"stick", QStringLiteral("disk4"), QStringLiteral("disk4"), false},
        {"ssd", QStringLiteral("disk5"), QStringLiteral("disk5s1"), false},
        {"guid", QStringLiteral("disk6"), QStringLiteral("disk6s2"), true},
    };
}

// The disk utility's answers about `drive` by their arguments ("list -plist external physical"),
// its mount points under `root`.
inline QHash<QString, QByteArray> capturedAnswers(const CapturedDrive &drive, const QString &root)
{
    const auto read = [&drive, &root](const char *part) {
        QFile file(TestPaths::fixturesDir() + QStringLiteral("/diskutil/usb-drives/") + QLatin1String(drive.name)
                   + QLatin1Char('-') + QLatin1String(part) + QStringLiteral(".plist"));
        if (!file.open(QIODevice::ReadOnly))
            ADD_FAILURE() << "missing fixture " << drive.name << "-" << part;
        return file.readAll().replace("@ROOT@", root.toUtf8());
    };
    QHash<QString, QByteArray> answers{
        {QStringLiteral("list -plist external physical"), read("list")},
        {QStringLiteral("info -plist ") + drive.diskID, read("info")},
    };
    if (drive.guid)
        answers.insert(QStringLiteral("info -plist ") + drive.volumeID, read("volume-info"));
    return answers;
}

} // namespace corbelan::usbtest

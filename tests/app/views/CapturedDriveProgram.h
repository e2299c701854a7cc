#pragma once

#include "app/models/ModelTesting.h"
#include "app/views/ShownProgram.h"
#include "core/kit/CapturedDrives.h"

#include "kit/CopyfileKitCopier.h"
#include "kit/OfflineKit.h"

#include <QDir>

namespace corbelan::testing {

// How a captured drive is answered for: as captured, or with its partition map left out of the
// disk utility's listing (a layout that could not be read).
enum class DriveReading { AsCaptured, LayoutUnread };

// The program reading `mac` with one captured drive connected (CapturedDrives.h), its TESSARY
// volume a folder under the program's mount root with `freeBytes` free (its free space unread when
// none), and the recovery area on screen. `adjust` as ProgramUnderTest takes it.
struct CapturedDriveProgram : ShownProgram
{
    usbtest::CapturedDrive drive;

    CapturedDriveProgram(const HardwareProfile &mac, usbtest::CapturedDrive captured,
                         std::optional<qint64> freeBytes = 8'000'000'000,
                         DriveReading reading = DriveReading::AsCaptured,
                         std::function<void(PreflightServices &)> adjust = {})
        : ShownProgram(mac, std::move(adjust))
        , drive(std::move(captured))
    {
        QHash<QString, QByteArray> answers = usbtest::capturedAnswers(drive, mountRoot());
        if (reading == DriveReading::LayoutUnread) {
            // The whole disk's entry, listed without what its partition map is.
            QByteArray &list = answers[QStringLiteral("list -plist external physical")];
            const qsizetype entry = list.indexOf("<key>AllDisksAndPartitions</key>");
            const qsizetype content = list.indexOf("<key>Content</key>", entry);
            const qsizetype end = list.indexOf("</string>", content) + qsizetype(sizeof("</string>") - 1);
            EXPECT_TRUE(entry >= 0 && content > entry) << "the captured listing names no partition map";
            list.remove(content, end - content);
        }
        for (auto answer = answers.cbegin(); answer != answers.cend(); ++answer)
            runner->responses.insert(FixtureToolRunner::commandKey(QStringLiteral("/usr/sbin/diskutil"),
                                                                   answer.key().split(QLatin1Char(' '))),
                                     CommandResult{0, answer.value(), {}});
        EXPECT_TRUE(QDir().mkpath(volume()));
        VolumeMount mount;
        mount.mountPoint = volume();
        mount.name = QStringLiteral("TESSARY");
        mount.local = true;
        mount.fileSystem = QStringLiteral("vfat");
        mount.device = QStringLiteral("8:17");
        mounts->mountList = QList<VolumeMount>{mount};
        if (freeBytes)
            mounts->capacities.insert(mount.mountPoint, VolumeCapacity{*freeBytes, 31'000'000'000, std::nullopt});
        show(AppSection::Preparation, PreparationArea::Recovery);
    }

    [[nodiscard]] QString volume() const { return mountRoot() + QStringLiteral("/TESSARY"); }

    // The kit the program writes for its plan, written onto the drive's volume and dated, as the
    // program's own kit jobs date theirs, today.
    [[nodiscard]] QString writeKit()
    {
        const std::optional<OfflineKit::Context> context = model().recoveryKitContext(std::nullopt, std::nullopt);
        if (!context)
            return {};
        return OfflineKit::write(
                   *context, volume(), QDateTime::currentDateTime(), CopyfileKitCopier(), [] { return true; },
                   [](const KitWriteProgress &) { return true; })
            .folder;
    }
};

} // namespace corbelan::testing

#include "kit/RecoveryUSBVerifier.h"

#include "media/PatcherDownloadOffer.h"

namespace corbelan {
namespace {

// Relative to the EFI partition's mount folder; all three must be there.
const QStringList kOpenCoreFiles{QStringLiteral("EFI/BOOT/BOOTx64.efi"), QStringLiteral("EFI/OC/OpenCore.efi"),
                                 QStringLiteral("EFI/OC/config.plist")};
// Inside an installer app's "Contents/SharedSupport/", in the order they are looked for.
const QStringList kInstallerImages{QStringLiteral("SharedSupport.dmg"), QStringLiteral("InstallESD.dmg")};

const QString kInstallerPrefix = QStringLiteral("Install macOS ");

QString volumeName(const QVariantMap &volume)
{
    const QVariant value = volume.value(QStringLiteral("VolumeName"));
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

USBEvidence RecoveryUSBVerifier::checkFiles(const std::optional<QString> &folder, const QStringList &paths) const
{
    if (!folder)
        return USBEvidence::Unknown;
    for (const QString &path : paths) {
        if (!m_exists(*folder + QLatin1Char('/') + path))
            return USBEvidence::Missing;
    }
    return USBEvidence::Found;
}

USBEvidence RecoveryUSBVerifier::openCore(const std::optional<QVariantMap> &efi, const std::optional<QString> &root,
                                          USBEvidence scheme) const
{
    // A GUID disk without an EFI partition cannot hold OpenCore; any other layout says nothing.
    if (!efi)
        return scheme == USBEvidence::Found ? USBEvidence::Missing : USBEvidence::Unknown;
    if (!root || !m_names(*root))
        return USBEvidence::Unknown;
    return checkFiles(root, kOpenCoreFiles);
}

InstallerEvidence RecoveryUSBVerifier::installer(const QList<QVariantMap> &volumes) const
{
    if (volumes.isEmpty())
        return {USBEvidence::Missing, std::nullopt};
    bool notReadable = false;
    for (const QVariantMap &volume : volumes) {
        const std::optional<QString> folder = mounted(volume);
        if (!folder) {
            if (volumeName(volume).startsWith(QStringLiteral("Install macOS")))
                notReadable = true;
            continue;
        }
        const std::optional<QStringList> entries = m_names(*folder);
        if (!entries) {
            notReadable = true;
            continue;
        }
        QStringList apps;
        for (const QString &entry : *entries) {
            if (entry.startsWith(kInstallerPrefix) && entry.endsWith(QStringLiteral(".app")))
                apps.append(entry);
        }
        if (apps.isEmpty())
            continue;
        const bool bootable = m_exists(*folder + QStringLiteral("/.IABootFiles"))
                              || m_exists(*folder + QStringLiteral("/System/Library/CoreServices/boot.efi"));
        if (!bootable)
            continue;
        QStringList complete;
        for (const QString &app : apps.first(qMin(apps.size(), qsizetype(kMaximumInstallerApps)))) {
            const QString appPath = *folder + QLatin1Char('/') + app;
            // An app that is a link leading off the drive is not on this USB.
            if (!staysInside(appPath, *folder) || !m_exists(appPath + QStringLiteral("/Contents/Info.plist")))
                continue;
            const bool hasImage =
                std::any_of(kInstallerImages.cbegin(), kInstallerImages.cend(), [&](const QString &image) {
                    const std::optional<qint64> size =
                        m_fileSize(appPath + QStringLiteral("/Contents/SharedSupport/") + image);
                    return size && *size >= kMinimumInstallerImageBytes;
                });
            if (hasImage)
                complete.append(app);
        }
        if (complete.isEmpty())
            continue;
        if (complete.size() > 1)
            return {USBEvidence::Found, std::nullopt};
        const QString name = complete.first().mid(kInstallerPrefix.size()).chopped(4);
        return {USBEvidence::Found, name.isEmpty() ? std::nullopt : std::optional<QString>(name)};
    }
    return {notReadable ? USBEvidence::Unknown : USBEvidence::Missing, std::nullopt};
}

} // namespace corbelan

namespace corbelan {

// Interim until the kit inspector lands: the tools volumes are reported as not inspected.
ToolsEvidence RecoveryUSBVerifier::tools(const QList<QVariantMap> &, const std::optional<PatcherDownloadOffer> &) const
{
    return {USBEvidence::Unknown, USBEvidence::Unknown, USBEvidence::Unknown,
            USBEvidence::Unknown, USBEvidence::Unknown, std::nullopt};
}

} // namespace corbelan

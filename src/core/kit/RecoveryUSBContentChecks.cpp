/*
 * Looks through the files of an inspected USB drive for OpenCore, a macOS installer and recovery
 * kits, as part of RecoveryUSBVerifier. The checks share the verifier's members for listing names,
 * testing existence, reading sizes and verifying kits or packages. Their answers keep "not there"
 * (Missing) apart from "couldn't tell" (Unknown). When several volumes are searched, an unreadable
 * one doesn't stop the search, but it can turn a final Missing into Unknown.
 */
#include "kit/RecoveryUSBVerifier.h"

#include "kit/RecoveryToolsVolumeInspector.h"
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
    // A missing name or one that isn't text becomes an empty string, which matches neither the
    // installer prefix nor a copy-destination label.
    const QVariant value = volume.value(QStringLiteral("VolumeName"));
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

USBEvidence RecoveryUSBVerifier::checkFiles(const std::optional<QString> &folder, const QStringList &paths) const
{
    if (!folder)
        return USBEvidence::Unknown;
    // One absent file is enough for Missing, and the rest are then not looked at. An empty list
    // would count as Found.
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
    // Listing the folder tests whether it can be read. Without this, an unreadable EFI partition
    // would fail the existence checks and be reported as Missing.
    if (!root || !m_names(*root))
        return USBEvidence::Unknown;
    return checkFiles(root, kOpenCoreFiles);
}

// Answers from the first volume that is bootable and holds a complete installer app, without
// looking at later volumes. A volume that falls short at any step is passed over.
InstallerEvidence RecoveryUSBVerifier::installer(const QList<QVariantMap> &volumes) const
{
    if (volumes.isEmpty())
        return {USBEvidence::Missing, std::nullopt};
    bool notReadable = false;
    for (const QVariantMap &volume : volumes) {
        const std::optional<QString> folder = mounted(volume);
        if (!folder) {
            // With no folder to look into, the label is the only clue. A volume labelled as an
            // installer makes Missing too strong an answer, while others are ignored.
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
        // Limits how many apps are checked on one volume; those past the limit are not considered.
        // qMin is needed because first() requires a count within the list's size.
        for (const QString &app : apps.first(qMin(apps.size(), qsizetype(kMaximumInstallerApps)))) {
            const QString appPath = *folder + QLatin1Char('/') + app;
            // An app that is a link leading off the drive is not on this USB.
            if (!staysInside(appPath, *folder) || !m_exists(appPath + QStringLiteral("/Contents/Info.plist")))
                continue;
            const bool hasImage =
                std::any_of(kInstallerImages.cbegin(), kInstallerImages.cend(), [&](const QString &image) {
                    // One image of at least the minimum size is enough. An image whose size can't
                    // be obtained counts as absent.
                    const std::optional<qint64> size =
                        m_fileSize(appPath + QStringLiteral("/Contents/SharedSupport/") + image);
                    return size && *size >= kMinimumInstallerImageBytes;
                });
            if (hasImage)
                complete.append(app);
        }
        if (complete.isEmpty())
            continue;
        // With two or more complete apps there is no single name to report, so the installer is
        // Found without one.
        if (complete.size() > 1)
            return {USBEvidence::Found, std::nullopt};
        // Removes the 14-character prefix and the 4 characters of ".app", so "Install macOS
        // Sequoia.app" gives "Sequoia". "Install macOS .app" leaves nothing and is reported
        // without a name.
        const QString name = complete.first().mid(kInstallerPrefix.size()).chopped(4);
        return {USBEvidence::Found, name.isEmpty() ? std::nullopt : std::optional<QString>(name)};
    }
    return {notReadable ? USBEvidence::Unknown : USBEvidence::Missing, std::nullopt};
}

// Gathers evidence from every volume with a copy-destination label. Unlike installer(), it doesn't
// stop at the first success, because the report lists the kits of all of them.
ToolsEvidence RecoveryUSBVerifier::tools(const QList<QVariantMap> &volumes,
                                         const std::optional<PatcherDownloadOffer> &offer) const
{
    ToolsEvidence evidence;
    // Without an offer there is no package to compare with, so integrity starts as Unknown and no
    // later step changes it.
    evidence.integrity = offer ? USBEvidence::Missing : USBEvidence::Unknown;
    QList<RecoveryKitFolderReport> kits;
    bool notReadable = false;
    for (const QVariantMap &volume : volumes) {
        if (!RecoveryToolsVolumeInspector::isCopyDestinationLabel(volumeName(volume)))
            continue;
        const std::optional<QString> folder = mounted(volume);
        const std::optional<QStringList> entries = folder ? m_names(*folder) : std::nullopt;
        // A kit folder that is a link leading off the drive is not on this USB: it is neither
        // verified nor counted.
        const auto onDrive = [&](const QString &kit) { return staysInside(kit, *folder); };
        // `onDrive` dereferences `folder`, so it may run only where `entries` is set, which
        // implies a folder. A value in `found` likewise implies `entries`, and the loops below
        // rely on that.
        const std::optional<QList<RecoveryKitFolderReport>> found =
            entries ? RecoveryKitInspector::kits(*folder, m_names,
                                                 [&](const QString &kit) {
                                                     return onDrive(kit) ? m_verifyKit(kit)
                                                                         : std::optional<OfflineKitIntegrity>();
                                                 })
                    : std::nullopt;
        if (!found) {
            notReadable = true;
            continue;
        }
        for (RecoveryKitFolderReport kit : *found) {
            // The callback above only withholds verification from such a kit. It has to be dropped
            // here as well, before it adds to the evidence.
            if (!onDrive(kit.path))
                continue;
            // The unreadable kit stays in the list, but evidence still Missing at the end may then
            // become Unknown.
            if (kit.state == RecoveryKitState::Unreadable)
                notReadable = true;
            if (kit.includesPatcher)
                evidence.package = USBEvidence::Found;
            if (kit.includesTessary)
                evidence.app = USBEvidence::Found;
            if (offer) {
                const OfferedPackage package =
                    offeredPackage(kit.path, m_names(kit.path).value_or(QStringList()), *offer);
                // Inside a kit, a package that leads out of it or fails its check changes nothing.
                if (package.verdict == USBEvidence::Found) {
                    // `kit` is the loop's own copy, so the version is recorded before the copy is
                    // appended to `kits`.
                    kit.verifiedPatcherVersion = offer->version;
                    // Found outlasts an Unknown from another kit: with one verified package and
                    // one that couldn't be checked, integrity stays Found in either order.
                    evidence.integrity = USBEvidence::Found;
                } else if (package.verdict == USBEvidence::Unknown && evidence.integrity != USBEvidence::Found) {
                    evidence.integrity = USBEvidence::Unknown;
                }
            }
            kits.append(kit);
        }
        for (const QString &entry : *entries) {
            // Loose copies at the top of the volume count as well as those inside kits. Names
            // alone decide here; the package's content matters only for integrity, below.
            if (entry.startsWith(QStringLiteral("OpenCore-Patcher")) && entry.endsWith(QStringLiteral(".pkg")))
                evidence.package = USBEvidence::Found;
            if (entry == QStringLiteral("Tessary.app"))
                evidence.app = USBEvidence::Found;
        }
        if (offer) {
            // Runs after the volume's kits, so a listed package without a verdict turns even a
            // Found from one of them into Unknown. A verified package on a later volume can set it
            // to Found again.
            const OfferedPackage package = offeredPackage(*folder, *entries, *offer);
            // At the top of the volume, a package that leads off it makes the integrity unknown.
            if (package.verdict == USBEvidence::Found)
                evidence.integrity = USBEvidence::Found;
            else if ((package.listed && !package.verdict)
                     || (package.verdict == USBEvidence::Unknown && evidence.integrity != USBEvidence::Found))
                evidence.integrity = USBEvidence::Unknown;
        }
    }
    // Both values are drawn from the whole list, so this waits until the last volume is done, and
    // it must come before Missing is softened below.
    std::tie(evidence.kit, evidence.checksums) = RecoveryUSBReport::legacyKitEvidence(kits);
    evidence.kits = kits;
    if (notReadable) {
        // Only Missing is softened, since something unread might hold the item. Found stands,
        // because an unreadable volume can't undo what was seen elsewhere.
        for (USBEvidence *value : {&evidence.kit, &evidence.package, &evidence.app, &evidence.integrity}) {
            if (*value == USBEvidence::Missing)
                *value = USBEvidence::Unknown;
        }
        // Softened only when no kit was listed at all; otherwise the verdict drawn from the listed
        // kits stands.
        if (evidence.checksums == USBEvidence::Missing && kits.isEmpty())
            evidence.checksums = USBEvidence::Unknown;
        // An empty list would claim that the drive has no kits, so the list is cleared to no value
        // when something couldn't be read.
        if (kits.isEmpty())
            evidence.kits.reset();
    }
    return evidence;
}

RecoveryUSBVerifier::OfferedPackage RecoveryUSBVerifier::offeredPackage(const QString &folder,
                                                                        const QStringList &entries,
                                                                        const PatcherDownloadOffer &offer) const
{
    const QString name = offer.suggestedFileName();
    // The name must match the offer's exactly, including case. A renamed package is therefore not
    // verified, though tools() may still count it as present.
    if (!entries.contains(name))
        return {};
    const QString path = folder + QLatin1Char('/') + name;
    // A listed package that leads out of `folder` or doesn't exist is never passed to
    // m_verifyPackage. It comes back as listed without a verdict, which tools() ignores inside a
    // kit but not at the top of a volume.
    if (!staysInside(path, folder) || !m_exists(path))
        return {true, std::nullopt};
    return {true, m_verifyPackage(path, offer)};
}

} // namespace corbelan

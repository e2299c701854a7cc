// Watches the real mount table, mounts a small tmpfs on the folder given as its argument,
// unmounts it, and prints each volume event it saw, one per line. Run it in a private mount
// namespace (`unshare -m`), so nothing outside sees the mount. Exits 0 after both events, 77
// when mounting is refused.
#include "platform/LinuxVolumeWatching.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/mount.h>

int main(int argc, char **argv)
{
    using namespace corbelan;
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    bool mounted = false;
    bool unmounted = false;
    const auto watch =
        LinuxVolumeWatching().watch({[&](const VolumeEvent &event) {
                                         if (event.mountPoint != folder)
                                             return;
                                         const bool mount = event.kind == VolumeEvent::Kind::Mounted;
                                         std::printf("%s %s\n", mount ? "mounted" : "unmounted", argv[1]);
                                         (mount ? mounted : unmounted) = true;
                                     },
                                     {}});
    std::printf("watching\n");
    std::fflush(stdout);
    if (::mount("tessary-probe", argv[1], "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0) {
        std::printf("mount refused: %s\n", std::strerror(errno));
        return 77;
    }
    // The kernel has flagged the change before mount() returned, so the event is waiting.
    while (!mounted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (::umount(argv[1]) != 0)
        return 3;
    while (!unmounted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::fflush(stdout);
    return 0;
}

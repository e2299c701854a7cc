#include "views/common/USBPanelConfig.h"

namespace corbelan {

std::optional<qsizetype> shownDrive(const QList<RecoveryUSBReport> &drives,
                                    const std::optional<KitOperation> &operation, const std::optional<QString> &picked)
{
    const auto indexOf = [&drives](const QString &id) -> std::optional<qsizetype> {
        for (qsizetype index = 0; index < drives.size(); ++index) {
            if (drives.at(index).id == id)
                return index;
        }
        return std::nullopt;
    };
    if (operation && operation->isRunning()) {
        for (qsizetype index = 0; index < drives.size(); ++index) {
            if (operation->isOn(drives.at(index)))
                return index;
        }
    }
    if (picked) {
        if (const auto index = indexOf(*picked))
            return index;
    }
    for (qsizetype index = 0; index < drives.size(); ++index) {
        if (!drives.at(index).protectedReason)
            return index;
    }
    if (drives.isEmpty())
        return std::nullopt;
    return 0;
}

} // namespace corbelan

/*
 * Turns a drive's scan report and its summary into the short strings, and the one chip, that stand
 * for that drive on screen. The functions work from their arguments alone and keep no state, so
 * they can be called in any order. Evidence has three outcomes, and Unknown gets its own words in
 * the chip and in the OpenCore part, so a drive that was not looked at does not read as one that
 * lacks the files.
 */
#include "views/usb/ConnectedUSBText.h"

#include "views/common/Formats.h"

namespace corbelan::ConnectedUSBText {

namespace {

const QString kSeparator = QStringLiteral(" · ");

std::optional<USBSummaryRow> rowOf(const RecoveryUSBSummary &summary, USBSummaryRow::Kind kind)
{
    for (const USBSummaryRow &row : summary.rows)
        if (row.kind == kind)
            return row;
    return std::nullopt;
}

} // namespace

QString title(const RecoveryUSBReport &report)
{
    // Tests whether a size is present, not whether it is above zero: a reported size of 0 is still
    // printed.
    if (!report.sizeBytes)
        return report.name;
    return report.name + kSeparator + Formats::bytes(*report.sizeBytes);
}

Chip installerChip(const RecoveryUSBReport &report)
{
    // The tone follows the protection alone, so a protected drive keeps its caution tone with any
    // of the titles below.
    const Tone tone = report.protectedReason ? Tone::Caution : Tone::Neutral;
    // A known name outranks the file evidence, which is consulted only without one.
    if (report.installerName)
        return {QStringLiteral("macOS ") + *report.installerName, tone};
    switch (report.installerFiles) {
    case USBEvidence::Found:
        return {QStringLiteral("Installer detected"), tone};
    case USBEvidence::Missing:
        return {QStringLiteral("No installer"), tone};
    case USBEvidence::Unknown:
        break;
    }
    return {QStringLiteral("Installer unknown"), tone};
}

QString contentsLine(const RecoveryUSBSummary &summary)
{
    // Calling first() on an empty list is not allowed, so a summary without rows ends here with an
    // empty string.
    if (summary.rows.isEmpty())
        return {};
    const USBSummaryRow &first = summary.rows.first();
    return first.title + kSeparator + first.value;
}

QString kitAndOpenCoreLine(const RecoveryUSBReport &report, const RecoveryUSBSummary &summary)
{
    QString kit = QStringLiteral("None");
    if (report.offlineKit != USBEvidence::Missing) {
        const std::optional<USBSummaryRow> row = rowOf(summary, USBSummaryRow::Kind::Kit);
        kit = row ? row->value : QString();
    }
    // A plan that needs no OpenCore is not asked about it.
    if (summary.openCore.kind == USBOpenCoreFinding::Kind::NotNeeded)
        return QStringLiteral("Kit: ") + kit;
    QString openCore;
    switch (report.openCoreFiles) {
    case USBEvidence::Found:
        openCore = QStringLiteral("Found");
        break;
    case USBEvidence::Missing:
        openCore = QStringLiteral("Not found");
        break;
    case USBEvidence::Unknown:
        // As the drive's details say: its files were not looked at.
        openCore = QStringLiteral("Not checked");
        break;
    }
    return QStringLiteral("Kit: ") + kit + QStringLiteral(" · OpenCore: ") + openCore;
}

QList<ExternalDisk::Volume> volumes(const RecoveryUSBReport &report,
                                    const std::optional<QList<ExternalDisk>> &externalDisks)
{
    if (!externalDisks)
        return {};
    for (const ExternalDisk &disk : *externalDisks)
        if (disk.id == report.id)
            return disk.volumes;
    return {};
}

QString withoutResult(bool scanning)
{
    return scanning ? QStringLiteral("Reading USB contents…") : QStringLiteral("USB contents unknown");
}

} // namespace corbelan::ConnectedUSBText

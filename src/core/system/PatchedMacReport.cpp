#include "system/PatchedMacReport.h"

#include "platform/VirtualMachineDetection.h"

#include <algorithm>

namespace corbelan {
namespace {

using Line = PatchedMacReport::Line;
using Topic = Line::Topic;
using Facts = PatchedMacReport::Facts;

QString releaseText(const Facts &facts)
{
    QStringList parts;
    if (facts.osName)
        parts.append(*facts.osName);
    if (facts.osVersion)
        parts.append(*facts.osVersion);
    QString text = parts.join(QLatin1Char(' '));
    if (text.isEmpty())
        return QStringLiteral("this macOS version");
    // A name that already starts with the word must not carry it twice.
    text.remove(QStringLiteral("macOS "));
    return QStringLiteral("macOS ") + text;
}

QString bare(const QString &version)
{
    return version.startsWith(QLatin1Char('v')) ? version.mid(1) : version;
}

std::optional<Line> supportLine(const Facts &facts)
{
    if (!facts.unsupportedOS)
        return std::nullopt;
    if (*facts.unsupportedOS)
        return Line{Topic::Support, Tone::Info,
                    QStringLiteral("Running ") + releaseText(facts) + QStringLiteral(" beyond Apple’s support"),
                    QStringLiteral("Apple doesn’t support this macOS version on this model; it "
                                   "runs with help from a patcher.")};
    return Line{Topic::Support, Tone::Positive,
                QStringLiteral("Apple supports ") + releaseText(facts) + QStringLiteral(" on this Mac"),
                QStringLiteral("No patcher is needed for this version.")};
}

std::optional<Line> openCoreLine(const Facts &facts)
{
    if (facts.openCoreVersion) {
        QString detail = QStringLiteral("Recorded by OCLP in this Mac’s NVRAM for the current startup");
        if (facts.openCoreModel)
            detail += QStringLiteral(", as ") + *facts.openCoreModel;
        return Line{Topic::OpenCore, Tone::Positive,
                    QStringLiteral("Started up through OpenCore Legacy Patcher ") + bare(*facts.openCoreVersion),
                    detail + QLatin1Char('.')};
    }
    if (facts.unsupportedOS != true)
        return std::nullopt;
    const QString title = QStringLiteral("No OCLP startup record found");
    if (facts.patcherInstalledVersion)
        return Line{Topic::OpenCore, Tone::Caution, title,
                    QStringLiteral("OCLP is installed, but this startup didn’t record going "
                                   "through its OpenCore. If you started up without the OpenCore "
                                   "boot picker, some patches may not be active.")};
    return Line{Topic::OpenCore, Tone::Caution, title,
                QStringLiteral("This Mac may use a different patcher, or started up without "
                               "OpenCore.")};
}

std::optional<Line> rootPatchesLine(const Facts &facts)
{
    if (facts.rootPatchVersion) {
        const QString version = bare(*facts.rootPatchVersion);
        if (facts.rootPatchBuild && facts.osBuild && *facts.rootPatchBuild != *facts.osBuild)
            return Line{Topic::RootPatches, Tone::Critical,
                        QStringLiteral("Root patches are for a different macOS build"),
                        QStringLiteral("OCLP ") + version + QStringLiteral(" patched build ") + *facts.rootPatchBuild
                            + QStringLiteral("; this Mac now runs build ") + *facts.osBuild
                            + QStringLiteral(". Open OpenCore Legacy Patcher and run Post-Install "
                                             "Root Patch, then restart.")};
        QString detail = QStringLiteral("Applied by OCLP ") + version;
        if (facts.osBuild)
            detail += QStringLiteral(" for build ") + *facts.osBuild;
        return Line{Topic::RootPatches, Tone::Positive, QStringLiteral("Root patches match this build"),
                    detail + QLatin1Char('.')};
    }
    if (!facts.openCoreVersion)
        return std::nullopt;
    return Line{Topic::RootPatches, Tone::Info, QStringLiteral("No root patches recorded"),
                QStringLiteral("Some models don’t need them. If graphics, Wi-Fi or Bluetooth "
                               "don’t work, OCLP’s Post-Install Root Patch is the place to "
                               "check.")};
}

std::optional<Line> graphicsLine(const Facts &facts)
{
    // A negative count is not a reading; it would otherwise claim working acceleration.
    if (!facts.graphicsAccelerators || *facts.graphicsAccelerators < 0 || facts.virtualMachine)
        return std::nullopt;
    const int count = *facts.graphicsAccelerators;
    if (count == 0) {
        QString detail = QStringLiteral("macOS is drawing the screen with the processor, which "
                                        "makes animations stutter and keeps the CPU busy.");
        if (facts.openCoreVersion || facts.unsupportedOS == true)
            detail += QStringLiteral(" On patched Macs this usually means the graphics root "
                                     "patches are missing or didn’t load.");
        return Line{Topic::Graphics, Tone::Critical, QStringLiteral("No graphics acceleration driver is loaded"),
                    detail};
    }
    const QString title = QStringLiteral("Graphics acceleration is active");
    if (count == 1)
        return Line{Topic::Graphics, Tone::Positive, title,
                    QStringLiteral("One accelerated graphics driver is loaded.")};
    return Line{Topic::Graphics, Tone::Positive, title,
                QString::number(count) + QStringLiteral(" accelerated graphics drivers are loaded.")};
}

bool hasTopic(const QList<Line> &lines, Topic topic)
{
    return std::any_of(lines.cbegin(), lines.cend(), [topic](const Line &line) { return line.topic == topic; });
}

} // namespace

QString PatchedMacReport::Line::id() const
{
    return patchedMacTopicTable().toRaw(topic);
}

PatchedMacReport::PatchedMacReport(const Facts &facts)
{
    for (const auto &line : {supportLine(facts), openCoreLine(facts), rootPatchesLine(facts), graphicsLine(facts)}) {
        if (line)
            lines.append(*line);
    }
}

bool PatchedMacReport::needsAttention() const
{
    return std::any_of(lines.cbegin(), lines.cend(),
                       [](const Line &line) { return line.tone == Tone::Caution || line.tone == Tone::Critical; });
}

bool PatchedMacReport::isUnsupportedInstall() const
{
    if (hasTopic(lines, Topic::OpenCore))
        return true;
    const auto support =
        std::find_if(lines.cbegin(), lines.cend(), [](const Line &line) { return line.topic == Topic::Support; });
    return support != lines.cend() && support->tone == Tone::Info;
}

bool PatchedMacReport::involvesPatcher() const
{
    return isUnsupportedInstall() || hasTopic(lines, Topic::RootPatches);
}

bool PatchedMacReport::isVirtualMachine(const VirtualMachineDetection &detection)
{
    return detection.isVirtualMachine();
}

const EnumTable<PatchedMacReport::Line::Topic> &patchedMacTopicTable()
{
    static const EnumTable<Topic> table{
        {Topic::Support, "support"},
        {Topic::OpenCore, "openCore"},
        {Topic::RootPatches, "rootPatches"},
        {Topic::Graphics, "graphics"},
    };
    return table;
}

} // namespace corbelan

/*
 * Derives what a creation sheet shows and allows from the values held in a guide, without changing
 * the guide or starting any work. The stage decides the header and whether work is running, and a
 * finished guide also consults its outcome. The selection is checked in one place, and permission
 * to continue builds on that check. The config supplies the target wording and the context for
 * reading the new USB back.
 */
#include "InstallerUSBGuide.h"

#include "compat/advice/TargetWording.h"
#include "models/PlannerModel.h"

namespace corbelan {

RecoveryUSBSummary::Context InstallerUSBConfig::summaryContext() const
{
    RecoveryUSBSummary::Context context;
    // Without a chosen release targetName holds other wording, so the context keeps its default
    // name instead of taking words that name no release.
    if (targetChosen)
        context.targetName = targetName;
    context.needsOpenCore = needsOpenCore;
    context.modelId = modelId;
    context.patcherAvailable = patcherAvailable;
    return context;
}

bool InstallerUSBConfig::operator==(const InstallerUSBConfig &other) const
{
    // A field added to the config must be added here by hand, or a change in it goes unnoticed,
    // also by the guide's defaulted comparison.
    return targetName == other.targetName && targetChosen == other.targetChosen && needsOpenCore == other.needsOpenCore
           && modelId == other.modelId && patcherAvailable == other.patcherAvailable && offer == other.offer
           && host == other.host && bool(kitRequest) == bool(other.kitRequest)
           && bool(savePlanToPhone) == bool(other.savePlanToPhone) && bool(savePlanHTML) == bool(other.savePlanHTML)
           && phonePlanner == other.phonePlanner;
}

InstallerUSBGuide::InstallerUSBGuide(LocalInstaller app, InstallerUSBConfig inputs,
                                     QList<AppleInstallerUSBCommand::Choice> volumes, bool addKit)
    : installer(std::move(app))
    , config(std::move(inputs))
    , choices(std::move(volumes))
    , includeKit(addKit)
{
}

std::optional<AppleInstallerUSBCommand::Choice> InstallerUSBGuide::choice() const
{
    // The index is checked before at(), which requires a valid one: with three volumes 0 to 2
    // pass, while -1, 3 or no selection give nothing.
    if (!selected || *selected < 0 || *selected >= choices.size())
        return std::nullopt;
    return choices.at(*selected);
}

bool InstallerUSBGuide::canContinue() const
{
    // The selection and the acknowledgement stay set after the guide moves on, so the stage test
    // is what refuses a second start.
    return choice().has_value() && acknowledged && stage == Stage::Choose;
}

bool InstallerUSBGuide::isWorking() const
{
    switch (stage) {
    case Stage::Checking:
    case Stage::Authorizing:
    case Stage::Creating:
    case Stage::Verifying:
    case Stage::AddingKit:
        return true;
    case Stage::Choose:
    case Stage::Finished:
    case Stage::Terminal:
        return false;
    }
    return false;
}

QString InstallerUSBGuide::title() const
{
    switch (stage) {
    case Stage::Choose:
    case Stage::Checking:
        break;
    case Stage::Authorizing:
        return QStringLiteral("Waiting for your permission");
    case Stage::Creating:
        return QStringLiteral("Creating your ") + targetTitle(config.targetName, config.targetChosen)
               + QStringLiteral(" installer");
    case Stage::Verifying:
        return QStringLiteral("Checking the USB");
    case Stage::AddingKit:
        return QStringLiteral("Adding your recovery kit");
    case Stage::Terminal:
        return QStringLiteral("Finish in Terminal");
    case Stage::Finished:
        // A finished guide without an outcome claims no result and falls through to the general
        // title at the end.
        if (!outcome)
            break;
        switch (outcome->kind) {
        case Outcome::Kind::Created:
            // created(false) yields the second wording, which says only that the tool ended and
            // not that the installer was checked.
            return outcome->installerVerified ? QStringLiteral("Installer created")
                                              : QStringLiteral("Apple’s tool finished");
        case Outcome::Kind::Refused:
            return QStringLiteral("Nothing was erased");
        case Outcome::Kind::Failed:
            return QStringLiteral("The installer wasn’t finished");
        case Outcome::Kind::Stopped:
            return QStringLiteral("Stopped");
        }
        break;
    }
    return QStringLiteral("Create Installer USB");
}

// `bytes` must hold a function, since calling an empty std::function throws; it is called only
// where a target is known.
std::optional<QString> InstallerUSBGuide::subtitle(const ByteText &bytes) const
{
    static const QString separator = QStringLiteral(" · ");
    switch (stage) {
    case Stage::Choose:
    case Stage::Checking:
        return targetTitle(config.targetName, config.targetChosen) + QStringLiteral(" installer");
    case Stage::Authorizing:
    case Stage::Creating:
        if (!target)
            return std::nullopt;
        // The volume's name is shown only up to the erase, which can replace it; the later stages
        // keep to the medium and its size.
        return target->volumeName + separator + target->mediaName + separator + bytes(target->wholeDiskBytes);
    case Stage::Verifying:
    case Stage::AddingKit:
    case Stage::Finished:
        if (!target)
            return std::nullopt;
        return target->mediaName + separator + bytes(target->wholeDiskBytes);
    case Stage::Terminal:
        return QStringLiteral("Apple’s command is copied and Terminal is open.");
    }
    return std::nullopt;
}

} // namespace corbelan

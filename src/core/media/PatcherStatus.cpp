#include "PatcherStatus.h"

#include "foundation/JsonCoding.h"
#include "foundation/TextValidation.h"
#include "process/ToolOutputText.h"

#include <QRegularExpression>

namespace corbelan {

std::optional<bool> PatcherStatus::rootPatchesMatch(const std::optional<QString> &build) const
{
    if (!rootPatchOS || !build || build->isEmpty())
        return std::nullopt;
    return rootPatchOS->contains(QLatin1Char('(') + *build + QLatin1Char(')'));
}

std::optional<QString> PatcherStatus::rootPatchBuild() const
{
    if (!rootPatchOS)
        return std::nullopt;
    const qsizetype open = rootPatchOS->lastIndexOf(u'(');
    const qsizetype close = rootPatchOS->lastIndexOf(u')');
    if (open < 0 || close < 0 || open > close)
        return std::nullopt;
    const QString build = rootPatchOS->mid(open + 1, close - open - 1);
    if (build.isEmpty())
        return std::nullopt;
    return build;
}

std::optional<QString> PatcherStatus::rootPatchDarwin() const
{
    if (!rootPatchOS)
        return std::nullopt;
    static const QRegularExpression darwin(QStringLiteral("[0-9]{1,3}(\\.[0-9]{1,3}){0,2}"));
    const qsizetype open = rootPatchOS->indexOf(u'(');
    const QString leading = trimmedSpacesAndTabs(open < 0 ? *rootPatchOS : rootPatchOS->left(open));
    if (!matchesWhole(darwin, leading))
        return std::nullopt;
    return leading;
}

QJsonObject toJson(const PatcherStatus &status)
{
    return JsonWriter()
        .setOptional(QStringLiteral("installedVersion"), status.installedVersion)
        .setOptional(QStringLiteral("installedAt"), status.installedAt)
        .setOptional(QStringLiteral("appVersion"), status.appVersion)
        .setOptional(QStringLiteral("bootedVersion"), status.bootedVersion)
        .setOptional(QStringLiteral("bootedModel"), status.bootedModel)
        .setOptional(QStringLiteral("rootPatchVersion"), status.rootPatchVersion)
        .setOptional(QStringLiteral("rootPatchedAt"), status.rootPatchedAt)
        .setOptional(QStringLiteral("rootPatchOS"), status.rootPatchOS)
        .set(QStringLiteral("rootPatchSets"), status.rootPatchSets)
        .object();
}

PatcherStatus patcherStatusFromJson(const JsonReader &reader)
{
    return {
        reader.optionalString(QStringLiteral("installedVersion")),
        reader.optionalDate(QStringLiteral("installedAt")),
        reader.optionalString(QStringLiteral("appVersion")),
        reader.optionalString(QStringLiteral("bootedVersion")),
        reader.optionalString(QStringLiteral("bootedModel")),
        reader.optionalString(QStringLiteral("rootPatchVersion")),
        reader.optionalString(QStringLiteral("rootPatchedAt")),
        reader.optionalString(QStringLiteral("rootPatchOS")),
        reader.stringList(QStringLiteral("rootPatchSets")),
    };
}

} // namespace corbelan

#include "kit/RecoveryKitFolderReport.h"

#include "kit/OfflineKitIntegrity.h"
#include "kit/RecoveryKitNaming.h"

#include <QRegularExpression>

namespace corbelan {
namespace {

// Spaces and tabs only: a line break is not trimmed.
QString trimmedOfBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

std::optional<QString> firstCapture(const QRegularExpression &pattern, const QString &text)
{
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return trimmedOfBlanks(match.captured(1));
}

} // namespace

RecoveryKitFolderReport RecoveryKitFolderReport::make(const QString &name, const QString &path, RecoveryKitState state,
                                                      bool includesPatcher, bool includesTessary, bool hasGuide,
                                                      const QStringList &missing, int checkedFiles)
{
    const NameParts parts = parse(name);
    RecoveryKitFolderReport report;
    report.name = name;
    report.path = path;
    report.state = state;
    report.includesPatcher = includesPatcher;
    report.includesTessary = includesTessary;
    report.hasGuide = hasGuide;
    report.missing = missing;
    report.checkedFiles = checkedFiles;
    report.modelId = parts.model;
    report.targetName = parts.target;
    return report;
}

RecoveryKitFolderReport::NameParts RecoveryKitFolderReport::parse(const QString &name)
{
    static const QRegularExpression model(QStringLiteral("([A-Za-z]+[0-9]{1,3},[0-9]{1,2})"));
    static const QRegularExpression target(QStringLiteral("macOS ([A-Za-z][A-Za-z ]{1,30}?) [–-]"));
    return NameParts{firstCapture(model, name), firstCapture(target, name)};
}

bool RecoveryKitFolderReport::isLegacyLayout() const
{
    return name.startsWith(RecoveryKitNaming::legacyFolderPrefix);
}

std::optional<bool> RecoveryKitFolderReport::matches(const std::optional<QString> &forModelId,
                                                     const std::optional<QString> &forTargetName) const
{
    if (!modelId || !targetName || !forModelId || !forTargetName)
        return std::nullopt;
    if (*modelId != *forModelId)
        return false;
    return targetName->compare(*forTargetName, Qt::CaseInsensitive) == 0;
}

bool RecoveryKitFolderReport::completeForUnsupported(const std::optional<QString> &forModelId,
                                                     const std::optional<QString> &forTargetName,
                                                     const std::optional<QString> &patcherVersion) const
{
    if (state != RecoveryKitState::Verified || !includesPatcher)
        return false;
    if (forModelId && modelId != forModelId)
        return false;
    if (forTargetName && (!targetName || targetName->compare(*forTargetName, Qt::CaseInsensitive) != 0)) {
        return false;
    }
    if (patcherVersion && verifiedPatcherVersion != patcherVersion)
        return false;
    return true;
}

void RecoveryKitFolderReport::apply(const OfflineKitIntegrity &integrity)
{
    using Outcome = OfflineKitIntegrity::Outcome;
    checkedFiles = integrity.fileCount;
    switch (integrity.outcome) {
    case Outcome::Verified:
        state = hasGuide ? RecoveryKitState::Verified : RecoveryKitState::Incomplete;
        break;
    case Outcome::Mismatch:
        state = RecoveryKitState::FailedVerification;
        break;
    case Outcome::MissingFile:
        state = RecoveryKitState::Incomplete;
        if (integrity.missingFile && !missing.contains(*integrity.missingFile))
            missing << *integrity.missingFile;
        break;
    case Outcome::Unreadable:
    case Outcome::InvalidManifest:
    case Outcome::Cancelled:
        state = RecoveryKitState::Unreadable;
        break;
    }
}

} // namespace corbelan

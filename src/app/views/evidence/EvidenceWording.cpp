/*
 * Turns the engine's status words and optional values into the text that the evidence page shows.
 * Fixed vocabularies go through lookUp(), whose callers add the fallback for an unknown word. Rows
 * that join several values test the word with is() and put the sentence together themselves. No
 * state is kept between calls, so the functions can be used in any order.
 */
#include "views/evidence/EvidenceWording.h"

#include "compat/engine/CompatibilityAssessment.h"
#include "design/ShortText.h"
#include "views/common/DateText.h"
#include "views/common/TargetTitle.h"

#include <QStringList>

namespace corbelan {

namespace {

// One table entry: the engine's word and the text shown for it. The word is compared as Latin-1
// and should stay plain ASCII, while the text is read as UTF-8 and may hold dashes and curly
// quotes.
struct Wording
{
    const char *word;
    const char *text;
};

// The text of the first entry whose word equals `word` exactly.
std::optional<QString> lookUp(std::initializer_list<Wording> table, const QString &word)
{
    // The text is copied into a QString, so nothing refers to the caller's temporary table once
    // the call is over.
    for (const Wording &entry : table) {
        if (word == QLatin1String(entry.word))
            return QString::fromUtf8(entry.text);
    }
    return std::nullopt;
}

// Case counts: "Stable" does not match "stable".
bool is(const QString &word, const char *expected)
{
    return word == QLatin1String(expected);
}

// Begins with a full stop because it is joined straight to a word: "Supported" becomes "Supported.
// Newest for this Mac: macOS Sequoia". Without catalog support or a ceiling it is empty and the
// word stands alone.
QString ceilingSuffix(const CompatibilityAssessment &assessment)
{
    if (!assessment.catalogSupport || !assessment.catalogSupport->officialCeiling)
        return {};
    return QStringLiteral(". Newest for this Mac: macOS ") + assessment.catalogSupport->officialCeiling->name;
}

QString lowerFirst(QString text)
{
    // An empty text has no first character to change, so it is returned as it is.
    if (!text.isEmpty())
        text[0] = text.at(0).toLower();
    return text;
}

} // namespace

QString EvidenceWording::appleValue(const CompatibilityAssessment &assessment)
{
    if (!assessment.compatibility)
        return {};
    const QString &status = assessment.compatibility->apple.status;
    if (is(status, "supported"))
        return QStringLiteral("Supported") + ceilingSuffix(assessment);
    if (is(status, "not-supported"))
        return QStringLiteral("Not supported") + ceilingSuffix(assessment);
    // The ceiling is left off here, since the newest macOS would not explain a target that is too
    // old.
    if (is(status, "below-minimum"))
        return QStringLiteral("Older than this Mac’s first supported macOS");
    return QStringLiteral("Not established in Tessary’s Apple data");
}

QString EvidenceWording::patcherReleaseText(const PatcherRelease &release)
{
    const QString channel = is(release.channel, "stable") ? QStringLiteral("Stable") : QStringLiteral("Prerelease");
    return channel + QLatin1Char(' ') + release.version + QStringLiteral(", ") + DateText::medium(release.publishedAt);
}

QString EvidenceWording::patcherValue(const PatcherRecord &record)
{
    // Formatted up front because three of the branches below name the release. Each of them has
    // its own words for a record without one.
    const std::optional<QString> release =
        record.release ? std::optional<QString>(patcherReleaseText(*record.release)) : std::nullopt;
    if (is(record.status, "not-needed"))
        return QStringLiteral("Not needed — Apple supports this version");
    if (is(record.status, "stable"))
        return QStringLiteral("Covered by ") + release.value_or(QStringLiteral("a stable release"));
    if (is(record.status, "prerelease")) {
        // The release text begins with a capital but lands in mid-sentence here: "Prerelease
        // 2.1.0, Oct 1, 2024" gives "Only prerelease 2.1.0, Oct 1, 2024 covers it".
        const QString covering = release ? lowerFirst(*release) : QStringLiteral("a prerelease");
        return QStringLiteral("Only ") + covering + QStringLiteral(" covers it");
    }
    if (is(record.status, "blocked")) {
        if (release)
            return QStringLiteral("Covered by ") + *release + QStringLiteral(", but a documented issue blocks it");
        return QStringLiteral("Blocked by a documented issue");
    }
    // Reached by every status not named above; the record's own reason comes before the general
    // wording.
    return record.reason.value_or(QStringLiteral("Not established"));
}

std::optional<QString> EvidenceWording::securityValue(const CompatibilityRecord &record)
{
    const SecurityUpdateStatus &security = record.apple.security;
    // Past this check lastListed and date both hold a value, which the sentences below rely on
    // when they dereference them.
    if (!is(record.apple.status, "supported") || !security.lastListed || !security.date)
        return std::nullopt;
    const QString name = record.targetName;
    // The fallback keeps the sentence whole: "Apple’s latest security releases".
    const QString batch = security.batch.value_or(QStringLiteral("latest"));
    const QString date = DateText::medium(*security.date);
    // Both sentences fill their places with one arg() call. Qt then replaces them in a single
    // pass, so a "%1" inside a value would not be filled in again.
    if (is(security.status, "in-latest-batch")) {
        return QStringLiteral("macOS %1 was in Apple’s %2 security releases (%3, %4).")
            .arg(name, batch, *security.lastListed, date);
    }
    // The remark about fixes is added only when publishedCVEs equals false; otherwise the sentence
    // just ends.
    const QString ending =
        security.publishedCVEs == false ? QStringLiteral(", with no published security fixes.") : QStringLiteral(".");
    return QStringLiteral("macOS %1 wasn’t in Apple’s %2 security releases. Last listed: %3, %4")
               .arg(name, batch, *security.lastListed, date)
           + ending;
}

QString EvidenceWording::subtitle(const QString &displayName, const CompatibilityAssessment &assessment)
{
    // Without a catalog name the Mac is named by its identifier, a word the line cannot break.
    const QString name = shortText(displayName, kShownIdentifierLength);
    if (!assessment.targetMajor)
        return name;
    return name + QStringLiteral(" → ") + corbelan::targetTitle(assessment);
}

QString EvidenceWording::severityBadge(const QString &severity)
{
    return lookUp({{"blocker", "BLOCKER"}, {"requirement", "REQUIRED"}, {"check", "CHECK"}}, severity)
        .value_or(QStringLiteral("LIMITATION"));
}

QString EvidenceWording::engineStatus(const CompatibilityAssessment &assessment)
{
    if (!assessment.route)
        return assessment.status;
    return assessment.status + QStringLiteral(" · ") + *assessment.route;
}

QString EvidenceWording::scopeValue(const QString &assessmentScope)
{
    return lookUp({{"reported-hardware", "Assessed for the reported model and macOS"},
                   {"catalog-only", "Catalog reference only — this Mac’s details are incomplete or inconsistent"}},
                  assessmentScope)
        .value_or(QStringLiteral("Unavailable — model not in Tessary’s catalog"));
}

QString EvidenceWording::identityValue(const QString &identityStatus, bool manual)
{
    // Must come before the table, which would say that macOS reported the model. A manual entry
    // with any other status, such as "conflicting", still gets the table's text.
    if (manual && is(identityStatus, "reported"))
        return QStringLiteral("Entered manually — not verified");
    return lookUp({{"reported", "Reported by macOS (not independently verified)"},
                   {"conflicting", "Conflicting — local sources disagree"}},
                  identityStatus)
        .value_or(QStringLiteral("Unavailable"));
}

QString EvidenceWording::installedMacOSValue(const QString &currentOSStatus)
{
    // Unlike the other tables here, this one falls back to the engine's own word, so an unknown
    // status is shown as it came.
    return lookUp({{"known", "Recognized"},
                   {"missing", "Missing"},
                   {"invalid", "Not a valid version"},
                   {"uncatalogued", "Outside this knowledge package"},
                   {"below-minimum", "Older than the model’s first supported macOS"}},
                  currentOSStatus)
        .value_or(currentOSStatus);
}

QString EvidenceWording::catalogModel(const CatalogModelSupport &support)
{
    return support.modelName + QStringLiteral(" (") + support.modelId + QLatin1Char(')');
}

QString EvidenceWording::firstSupportedMacOS(const CatalogModelSupport &support)
{
    if (!support.minimumVersion)
        return QStringLiteral("Not recorded");
    return QStringLiteral("macOS ") + *support.minimumVersion;
}

QString EvidenceWording::officialPaths(const QList<OfficialPath> &paths)
{
    // An empty list would give an empty string; addSourceRows() leaves the row out before it comes
    // to that.
    QStringList names;
    for (const OfficialPath &path : paths)
        names << QStringLiteral("macOS ") + path.name;
    return names.join(QStringLiteral(", "));
}

QString EvidenceWording::knowledgeRevision(const CompatibilityAssessment &assessment)
{
    return QStringLiteral("Knowledge ") + assessment.knowledgeVersion + QStringLiteral(" · reviewed ")
           + assessment.reviewedAt;
}

} // namespace corbelan

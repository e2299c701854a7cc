/*
 * Checks how assessments, catalog entries, patcher records and target suggestions are read from
 * JSON and written back. Many cases start from one rich fixture: richWith loads it afresh and
 * changed rewrites or removes the value at one dotted path. The decoder must then accept the
 * result or throw a JsonDecodeError whose path names the offending key. The two parameterised
 * suites keep such cases in tables, so a further case is one more row. The other tests mostly
 * decode small inline documents and compare whole objects, which also catches keys that should not
 * have been written.
 */
#include "compat/engine/CompatJson.h"

#include "CaseName.h"
#include "TestPaths.h"
#include "compat/engine/CompatibilityAssessment.h"
#include "compat/engine/MacModel.h"
#include "compat/engine/ReviewedPatcherRelease.h"
#include "compat/engine/TargetSuggestion.h"
#include "foundation/JsonCoding.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>

using namespace corbelan;

namespace {

QJsonObject fixture(const char *name)
{
    QFile file((TestPaths::fixturesDir() + QStringLiteral("/compat/")) + QString::fromLatin1(name));
    // Throwing suits a helper that returns a value, because ASSERT_ macros work only in void
    // functions. GoogleTest reports the exception as a failure of the test that asked for the
    // fixture.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture");
    return parseJsonObject(file.readAll(), QString::fromLatin1(name));
}

QJsonObject json(const char *text)
{
    return parseJsonObject(QByteArray(text), QStringLiteral("test document"));
}

// Replaces (or, without a value, removes) the value at a path such as
// {"installationEvidence", "reports", "0", "dataRevision"}.
QJsonValue changed(const QJsonValue &value, QStringList path, const std::optional<QJsonValue> &replacement)
{
    // The path needs at least one step, since takeFirst must not be called on an empty list. The
    // list is passed by value, so shortening it here leaves the caller's copy alone.
    const QString head = path.takeFirst();
    // The container decides how a step is read. For "options.1.major" the outer call sees an
    // object and takes "options" as a key, the next sees an array and takes "1" as an index, and
    // the last sees an object and replaces "major".
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        // A step into an array has to be the index of an existing element. Text that is not a
        // number would turn into 0 and hit the first element.
        const qsizetype index = head.toLongLong();
        if (path.isEmpty()) {
            if (replacement)
                array.replace(index, *replacement);
            else
                array.removeAt(index);
        } else {
            // Qt's JSON containers are values, so editing a nested element changes a copy. Each
            // level has to put the changed child back, or the edit would be lost.
            array.replace(index, changed(array.at(index), path, replacement));
        }
        return array;
    }
    // A value that is neither array nor object becomes an empty object here. A mistyped key in a
    // path is therefore created, not reported, and the case then runs on a document with an extra
    // key.
    QJsonObject object = value.toObject();
    if (path.isEmpty()) {
        if (replacement)
            object.insert(head, *replacement);
        else
            object.remove(head);
    } else {
        object.insert(head, changed(object.value(head), path, replacement));
    }
    return object;
}

QJsonObject richWith(const char *path, const std::optional<QJsonValue> &replacement)
{
    // The fixture is read again for each call, so one case cannot see another's change. Steps are
    // split at dots, so a key that contains a dot cannot be reached this way.
    return changed(fixture("rich-assessment.json"), QString::fromLatin1(path).split(QLatin1Char('.')), replacement)
        .toObject();
}

bool containsNull(const QJsonValue &value)
{
    // A key that is missing altogether gives an undefined value, which does not count as null.
    // Empty lists and objects give false as well, because any_of finds nothing in them.
    if (value.isNull())
        return true;
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        return std::any_of(array.begin(), array.end(), [](const QJsonValue &item) { return containsNull(item); });
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        return std::any_of(object.begin(), object.end(), [](const QJsonValue &item) { return containsNull(item); });
    }
    return false;
}

TEST(CompatibilityAssessmentJsonTest, RichAssessmentSurvivesDecodeAndReencode)
{
    const CompatibilityAssessment decoded = compatibilityAssessmentFromJson(fixture("rich-assessment.json"));
    const QJsonObject encoded = toJson(decoded);

    // Unknown keys at every level are dropped; everything else is written back unchanged.
    EXPECT_EQ(encoded, fixture("rich-assessment.encoded.json"));
    // An absent optional has to be left out when encoding, not written as null.
    EXPECT_FALSE(containsNull(encoded));
    // Decoding the encoded form again shows that encoding kept everything that takes part in
    // equality.
    EXPECT_EQ(compatibilityAssessmentFromJson(encoded), decoded);

    ASSERT_TRUE(decoded.currentOs.has_value());
    // This compares doubles exactly, which works because the literal and the same decimal number
    // in the JSON are rounded to the same double.
    EXPECT_EQ(*decoded.currentOs, 10.15);
    EXPECT_EQ(decoded.targetMajor, 14.0);
    ASSERT_TRUE(decoded.compatibility.has_value());
    ASSERT_TRUE(decoded.compatibility->oclp.download.has_value());
    // 5368709120 is 5 × 1024³ and does not fit in 32 bits, so a size narrowed anywhere on the way
    // would fail here.
    EXPECT_EQ(decoded.compatibility->oclp.download->size, 5368709120LL);
    // Comparing with an optional that holds false tells a decoded false from a missing value,
    // which a plain truth test would not.
    EXPECT_EQ(decoded.compatibility->apple.security.publishedCVEs, std::optional<bool>(false));
    EXPECT_EQ(decoded.installationEvidence.reports.at(0).functions.value(QStringLiteral("sleep")),
              QStringLiteral("unreliable"));
}

TEST(CompatibilityAssessmentJsonTest, SparseAssessmentWritesEveryListAndNoAbsentOptional)
{
    // Four optional keys arrive as null here, while each list arrives empty. Both forms must
    // decode, but they are written back differently: the nulls disappear and the lists stay as [].
    const QJsonObject sparse = json(R"({
        "beyondAppleSupport": false, "status": "unknown", "heading": "h", "summary": "s",
        "modelId": null, "route": null, "catalogSupport": null, "compatibility": null,
        "targetName": "Sequoia", "assessmentScope": "unavailable", "identityStatus": "unavailable",
        "currentOSStatus": "missing", "officialPaths": [], "options": [], "confidence": "low",
        "evidenceRationale": "r", "installationEvidence": {"level": "none", "rationale": "r", "reports": []},
        "nextAction": "n", "sources": [], "limitations": [], "knowledgeVersion": "1", "reviewedAt": "2024-01-01"})");
    const CompatibilityAssessment decoded = compatibilityAssessmentFromJson(sparse);
    EXPECT_FALSE(decoded.modelId.has_value());
    EXPECT_FALSE(decoded.route.has_value());
    EXPECT_FALSE(decoded.catalogSupport.has_value());
    EXPECT_FALSE(decoded.compatibility.has_value());

    // This is the input without its four null keys. Whole objects are compared, so a key too many
    // fails just as a missing one does, while the order of keys plays no part.
    EXPECT_EQ(toJson(decoded), json(R"({
        "beyondAppleSupport": false, "status": "unknown", "heading": "h", "summary": "s",
        "targetName": "Sequoia", "assessmentScope": "unavailable", "identityStatus": "unavailable",
        "currentOSStatus": "missing", "officialPaths": [], "options": [], "confidence": "low",
        "evidenceRationale": "r", "installationEvidence": {"level": "none", "rationale": "r", "reports": []},
        "nextAction": "n", "sources": [], "limitations": [], "knowledgeVersion": "1", "reviewedAt": "2024-01-01"})"));
}

// One edit to the rich fixture and the place where decoding must stop. The two paths use different
// notations: the edit says "options.1.major", whereas the decoder reports "options[1].major".
struct BrokenAssessment
{
    const char *name;
    const char *path;
    // Without a value the key is removed. A default QJsonValue() is a value, namely null, so the
    // two ways of lacking something can be tested apart.
    std::optional<QJsonValue> replacement;
    const char *failingPath;
};

class CompatibilityAssessmentDecodeFailureTest : public ::testing::TestWithParam<BrokenAssessment>
{
};

TEST_P(CompatibilityAssessmentDecodeFailureTest, FailsAsAWholeNamingTheKey)
{
    const BrokenAssessment &broken = GetParam();
    // The exception is caught by hand because the path it carries has to be checked. An exception
    // of another type leaves the test and fails it.
    try {
        (void)compatibilityAssessmentFromJson(richWith(broken.path, broken.replacement));
        FAIL() << "decoded";
    } catch (const JsonDecodeError &error) {
        EXPECT_EQ(error.path(), QString::fromLatin1(broken.failingPath));
    }
}

// Required keys fail when missing, null or of the wrong type. Optional ones such as modelId may be
// missing or null, but a value of the wrong type is still an error and is not taken as absent. For
// entries of the functions map, the entry's own key ends the reported path.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompatibilityAssessmentDecodeFailureTest,
    ::testing::Values(
        BrokenAssessment{"missing_limitations", "limitations", std::nullopt, "limitations"},
        BrokenAssessment{"null_options", "options", QJsonValue(), "options"},
        BrokenAssessment{"status_as_number", "status", QJsonValue(1), "status"},
        BrokenAssessment{"text_major", "options.1.major", QJsonValue(QStringLiteral("10.15")), "options[1].major"},
        BrokenAssessment{"null_in_nested_required", "compatibility.apple.security.status", QJsonValue(),
                         "compatibility.apple.security.status"},
        BrokenAssessment{"finding_without_sources", "compatibility.oclp.findings.1.sources", std::nullopt,
                         "compatibility.oclp.findings[1].sources"},
        BrokenAssessment{"patcher_without_conflicts", "compatibility.oclp.conflicts", std::nullopt,
                         "compatibility.oclp.conflicts"},
        BrokenAssessment{"fractional_data_revision", "installationEvidence.reports.0.dataRevision", QJsonValue(3.5),
                         "installationEvidence.reports[0].dataRevision"},
        BrokenAssessment{"function_state_not_text", "installationEvidence.reports.0.functions.wifi", QJsonValue(true),
                         "installationEvidence.reports[0].functions.wifi"},
        BrokenAssessment{"optional_of_wrong_type", "modelId", QJsonValue(7), "modelId"},
        BrokenAssessment{"optional_record_of_wrong_type", "catalogSupport", QJsonValue(QStringLiteral("x")),
                         "catalogSupport"},
        BrokenAssessment{"list_element_not_object", "sources.0", QJsonValue(QStringLiteral("apple-ht")), "sources[0]"}),
    CaseName());

// A patcher offer inside an assessment needs every one of its fourteen keys.
TEST(CompatibilityAssessmentJsonTest, AnOfferMissingAnyKeyFailsTheWholeAssessment)
{
    // The names come from the encoded fixture, so the loop covers the keys that encoding writes.
    // The edits themselves are made to the rich fixture through richWith.
    const QJsonObject offer = fixture("rich-assessment.encoded.json")
                                  .value(QStringLiteral("compatibility"))
                                  .toObject()
                                  .value(QStringLiteral("oclp"))
                                  .toObject()
                                  .value(QStringLiteral("download"))
                                  .toObject();
    // If one step of the lookup above found nothing, toObject would give an empty offer and the
    // loop would pass without checking a key. The count stops the test in that case.
    ASSERT_EQ(offer.size(), 14);
    for (const QString &name : offer.keys()) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray path = "compatibility.oclp.download." + name.toLatin1();
        // Each key is tried twice, first removed and then set to null, so fourteen keys give 28
        // decodes that must fail.
        for (const std::optional<QJsonValue> &replacement :
             {std::optional<QJsonValue>(), std::optional(QJsonValue())}) {
            try {
                (void)compatibilityAssessmentFromJson(richWith(path.constData(), replacement));
                // Unlike FAIL, this does not return from the test, so the remaining keys are still
                // checked after one is wrongly accepted.
                ADD_FAILURE() << "decoded";
            } catch (const JsonDecodeError &error) {
                EXPECT_EQ(error.path(), QString::fromLatin1(path));
            }
        }
    }
}

struct AcceptedVariant
{
    const char *name;
    const char *path;
    std::optional<QJsonValue> replacement;
    // Says what must be true of the decoded assessment. It runs only after decoding succeeded; an
    // exception from the decoder fails the test before that.
    std::function<bool(const CompatibilityAssessment &)> holds;
};

class CompatibilityAssessmentVariantTest : public ::testing::TestWithParam<AcceptedVariant>
{
};

TEST_P(CompatibilityAssessmentVariantTest, Decodes)
{
    const AcceptedVariant &variant = GetParam();
    EXPECT_TRUE(variant.holds(compatibilityAssessmentFromJson(richWith(variant.path, variant.replacement))));
}

// An empty options list is accepted, although null in its place is rejected in the failure table
// above. The null_download check reads through compatibility without testing it, which relies on
// the rich fixture having that record. Text outside the usual vocabulary is kept as it stands,
// capitals included.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompatibilityAssessmentVariantTest,
    ::testing::Values(
        AcceptedVariant{"empty_options", "options", QJsonArray(),
                        [](const CompatibilityAssessment &a) { return a.options.isEmpty(); }},
        AcceptedVariant{"null_route", "route", QJsonValue(),
                        [](const CompatibilityAssessment &a) { return !a.route && !a.requiresOpenCore(); }},
        AcceptedVariant{"missing_route", "route", std::nullopt,
                        [](const CompatibilityAssessment &a) { return !a.route && !a.requiresOpenCore(); }},
        AcceptedVariant{"null_download", "compatibility.oclp.download", QJsonValue(),
                        [](const CompatibilityAssessment &a) { return !a.compatibility->oclp.download; }},
        AcceptedVariant{
            "unknown_vocabulary", "identityStatus", QJsonValue(QStringLiteral("Conflicting")),
            [](const CompatibilityAssessment &a) { return a.identityStatus == QLatin1String("Conflicting"); }}),
    CaseName());

TEST(CatalogJsonTest, IntegerMajorIsTheSameReleaseAsItsDouble)
{
    const Release release = releaseFromJson(json(R"({"major": 11, "name": "Big Sur"})"));
    // Two entries share the major 11, and the lookup must return the earlier one in the list, "Big
    // Sur".
    const QList<Release> releases{
        {10.15, QStringLiteral("Catalina")}, release, {11.0, QStringLiteral("Second Big Sur")}};
    ASSERT_TRUE(findRelease(releases, 11.0).has_value());
    EXPECT_EQ(findRelease(releases, 11.0)->name, QStringLiteral("Big Sur"));
    EXPECT_EQ(findRelease(releases, 10.15)->name, QStringLiteral("Catalina"));
    // Majors are matched as whole numbers, so 10.1 must not find 10.15.
    EXPECT_FALSE(findRelease(releases, 10.1).has_value());
}

TEST(CatalogJsonTest, ReviewedReleaseWithoutScopeWritesNeitherOptionalKey)
{
    const QJsonObject bare = json(R"({"version": "1.5.0", "channel": "stable", "publishedAt": "2024-05-01"})");
    const QJsonObject nulls = json(R"({"version": "1.5.0", "channel": "stable", "publishedAt": "2024-05-01",
                                       "majorScope": null, "reviewedAt": null})");
    // Null and missing must decode to equal releases, and both are written back without the keys.
    const ReviewedPatcherRelease release = reviewedPatcherReleaseFromJson(nulls);
    EXPECT_EQ(release, reviewedPatcherReleaseFromJson(bare));
    EXPECT_FALSE(release.majorScope.has_value());
    EXPECT_EQ(toJson(release), bare);

    const ReviewedPatcherRelease scoped = reviewedPatcherReleaseFromJson(json(
        R"({"version": "2.0.0", "channel": "stable", "publishedAt": "2024-09-01", "majorScope": [11, 14, 10.15],
            "reviewedAt": "2024-09-03"})"));
    // The scope keeps the order it was given in, with 10.15 last; it is not sorted.
    EXPECT_EQ(scoped.majorScope, (QList<double>{11.0, 14.0, 10.15}));
    EXPECT_EQ(reviewedPatcherReleaseFromJson(toJson(scoped)), scoped);
}

TEST(CatalogJsonTest, MacModelNeedsItsFamily)
{
    // The family is required, whereas a missing architecture just leaves its optional empty.
    EXPECT_THROW((void)macModelFromJson(json(R"({"id": "iMac19,1", "name": "iMac"})")), JsonDecodeError);
    const MacModel model = macModelFromJson(json(R"({"id": "iMac19,1", "name": "iMac", "family": "iMac"})"));
    EXPECT_FALSE(model.architecture.has_value());
}

TEST(PatcherRecordJsonTest, FindingOrderMattersForEquality)
{
    const QJsonObject oclp = fixture("rich-assessment.json")
                                 .value(QStringLiteral("compatibility"))
                                 .toObject()
                                 .value(QStringLiteral("oclp"))
                                 .toObject();
    QJsonObject swapped = oclp;
    QJsonArray findings = oclp.value(QStringLiteral("findings")).toArray();
    // Only the first two findings are carried over, so order is the sole difference as long as the
    // fixture holds exactly two, and they must differ from each other.
    findings = QJsonArray{findings.at(1), findings.at(0)};
    swapped.insert(QStringLiteral("findings"), findings);

    EXPECT_NE(patcherRecordFromJson(oclp), patcherRecordFromJson(swapped));
}

TEST(TargetSuggestionJsonTest, MajorIsOptionalAndReasonRequired)
{
    EXPECT_EQ(targetSuggestionFromJson(json(R"({"reason": "No newer release"})")),
              (TargetSuggestion{std::nullopt, QStringLiteral("No newer release")}));
    // A null major means the same as a missing one: there is a reason but no target.
    EXPECT_EQ(targetSuggestionFromJson(json(R"({"reason": "r", "major": null})")).major, std::nullopt);
    EXPECT_THROW((void)targetSuggestionFromJson(json(R"({"major": 14})")), JsonDecodeError);
    EXPECT_EQ(toJson(TargetSuggestion{std::nullopt, QStringLiteral("r")}), json(R"({"reason": "r"})"));
}

} // namespace

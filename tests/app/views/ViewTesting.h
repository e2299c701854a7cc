/*
 * Gives view tests fixed records, an engine that plays them back and a few widget helpers. A test
 * builds an assessment, and a plan if it needs one, and hands both to PageHarness; cannedEngine()
 * writes them into a small script, so the page under test reads them through the app model and not
 * from the fixture directly. The harness has started and settled the model by the time its
 * constructor returns. LocaleScope changes a default shared by the whole process, so it has to be
 * alive while the page formats its dates.
 */
#pragma once

#include "app/models/ModelTesting.h"
#include "compat/engine/CompatJson.h"
#include "compat/plan/PlanJson.h"
#include "design/Appearance.h"
#include "design/Backdrop.h"
#include "design/Theme.h"
#include "foundation/Sha256.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QVBoxLayout>

#include <memory>

namespace corbelan::testing {

// Sets the default locale for one test and puts the previous one back afterwards, so that
// dates read the same on every machine.
class LocaleScope final
{
public:
    // m_previous is default-constructed before this body runs, and a default-constructed QLocale
    // takes the default of that moment. That order is what saves the old locale; reading it after
    // setDefault() would save the new one.
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    // Scopes that overlap must end in reverse order of their creation, or an outer locale is put
    // back too early.
    ~LocaleScope() { QLocale::setDefault(m_previous); }
    // A copy would put the old locale back a second time, possibly in the middle of another scope.
    LocaleScope(const LocaleScope &) = delete;
    LocaleScope &operator=(const LocaleScope &) = delete;

private:
    QLocale m_previous;
};

// Names both language and territory, so the machine's own settings do not decide the date format.
inline QLocale americanEnglish()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

// The catalog of the canned engine: two Macs of either architecture and the releases the
// pages' fixtures target.
inline QJsonObject cannedCatalog()
{
    const auto model = [](const char *id, const char *name, const char *family, const char *architecture) {
        return QJsonObject{{"id", id}, {"name", name}, {"family", family}, {"architecture", architecture}};
    };
    const auto release = [](double major, const char *name) { return QJsonObject{{"major", major}, {"name", name}}; };
    // The model ids and releases have to cover what the fixtures name: patchedAssessment() uses
    // MacBookPro11,3, current release 11 and target 26, which are all listed here. The patcher's
    // own release lists stay empty, because the canned answers already carry that information.
    return QJsonObject{
        {"knowledgeVersion", "canned"},
        {"models",
         QJsonArray{model("MacBookPro11,3", "MacBook Pro (Retina, 15-inch, Late 2013)", "MacBook Pro", "x86_64"),
                    model("Macmini9,1", "Mac mini (M1, 2020)", "Mac mini", "arm64")}},
        {"releases", QJsonArray{release(26, "Tahoe"), release(15, "Sequoia"), release(11, "Big Sur")}},
        {"patcherReleases", QJsonArray{}},
        {"oclpCoverage",
         QJsonObject{{"releases", QJsonArray{}},
                     {"packageTrust", QJsonObject{{"signerName", "Developer ID Installer: Example Signer (ABCDE12345)"},
                                                  {"signerTeam", "ABCDE12345"},
                                                  {"installsPrivilegedHelper", true},
                                                  {"allowedHosts", QJsonArray{"example.org"}},
                                                  {"releasesApi", "https://api.example.org/releases"},
                                                  {"releasesPage", "https://example.org/releases"}}}}},
    };
}

// The result is one line with quotes and control characters escaped, so it can be pasted into the
// script of cannedEngine() as an expression. QJsonObject keeps its keys sorted, so equal objects
// give equal bytes.
inline QByteArray compactJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// An engine that answers every assessment with `assessment` and every plan with `plan`, which
// keeps the answers it was given; without a plan, planning fails. The records reach the script
// as JSON literals of our own.
inline std::unique_ptr<CompatibilityService> cannedEngine(const CompatibilityAssessment &assessment,
                                                          const std::optional<UpgradePlan> &plan)
{
    // A missing plan becomes the literal null, which createUpgradePlan in the script tests for
    // before it throws.
    const QByteArray planned = plan ? compactJson(toJson(*plan)) : QByteArray("null");
    // The script is a function called on the spot, whose value is the object of engine functions;
    // they share the two variables above them. automaticTarget reads its major from the
    // assessment, so patchedAssessment() yields 26. createUpgradePlan ignores the profile it is
    // given and copies the plan through JSON before setting progress, so one call's progress does
    // not leak into the stored plan or the next answer.
    const QByteArray code =
        "(function () {\n"
        "  var assessment = "
        + compactJson(toJson(assessment))
        + ";\n"
          "  var plan = "
        + planned
        + ";\n"
          "  return {\n"
          "    catalog: "
        + compactJson(cannedCatalog())
        + ",\n"
          "    automaticTarget: function () { return { reason: \"Canned\", major: assessment.targetMajor }; },\n"
          "    targetScenarioKey: function () { return null; },\n"
          "    assessHardware: function () { return assessment; },\n"
          "    createUpgradePlan: function (given, progress) {\n"
          "      if (plan === null) throw new Error(\"no plan for this Mac\");\n"
          "      var answered = JSON.parse(JSON.stringify(plan));\n"
          "      answered.progress = progress;\n"
          "      return answered;\n"
          "    },\n"
          "    exportPhoneHtml: function () { return \"<html></html>\"; }\n"
          "  };\n"
          "})()\n";
    // The digest is taken over exactly the bytes passed on below, so the script must be complete
    // by now; text added after this line would no longer match its manifest.
    const QByteArray manifest =
        compactJson(QJsonObject{{"schemaVersion", 1}, {"knowledgeVersion", "canned"}, {"sha256", sha256Hex(code)}});
    return std::make_unique<CompatibilityService>(code, manifest);
}

// A plan with nothing in it but the given troubleshooting advice.
inline UpgradePlan planWith(QList<TroubleshootingAdvice> troubleshooting)
{
    // Fields not set here keep their defaults; the grade is filled in so that the plan does not
    // carry an empty one.
    UpgradePlan plan;
    plan.readiness.grade = QStringLiteral("verify");
    plan.troubleshooting = std::move(troubleshooting);
    return plan;
}

// Text is decoded as UTF-8, so labels may hold characters beyond ASCII. The last field is the same
// for each reference made here.
inline SourceReference source(const char *id, const char *label, const char *url)
{
    return SourceReference{QString::fromUtf8(id), QString::fromUtf8(label), QString::fromUtf8(url),
                           QStringLiteral("documentation")};
}

// A 2013 MacBook Pro read on Big Sur and assessed against Tahoe, which only the patcher's stable
// release covers: the engine's words as the shipped package writes them, with one finding of
// each kind the pages tell apart, one conflict, and dates in the package's "yyyy-MM-dd" form.
inline CompatibilityAssessment patchedAssessment()
{
    // Several facts appear more than once: model, target and route stand both here and in the
    // record below, and the ceiling in the support entry and the record. Change them together, or
    // a page may show two answers. The current release 11 equals Apple's ceiling and the target 26
    // lies above it, which is why beyondAppleSupport is true.
    CompatibilityAssessment assessment;
    assessment.beyondAppleSupport = true;
    assessment.status = QStringLiteral("experimental");
    assessment.heading = QStringLiteral("Possible with OpenCore Legacy Patcher");
    assessment.summary =
        QStringLiteral("Apple stopped at Big Sur for this Mac; the patcher’s stable release covers Tahoe.");
    assessment.modelId = QStringLiteral("MacBookPro11,3");
    assessment.modelName = QStringLiteral("MacBook Pro (Retina, 15-inch, Late 2013)");
    assessment.currentOs = 11;
    assessment.targetName = QStringLiteral("Tahoe");
    assessment.targetMajor = 26;
    assessment.assessmentScope = QStringLiteral("reported-hardware");
    assessment.identityStatus = QStringLiteral("reported");
    assessment.currentOSStatus = QStringLiteral("known");
    CatalogModelSupport support;
    support.modelId = QStringLiteral("MacBookPro11,3");
    support.modelName = QStringLiteral("MacBook Pro (Retina, 15-inch, Late 2013)");
    support.officialCeiling = Release{11, QStringLiteral("Big Sur")};
    support.minimumVersion = QStringLiteral("10.8.5");
    // This stores a copy, so later changes to support would not reach the assessment.
    assessment.catalogSupport = support;
    assessment.route = QStringLiteral("oclp-stable");

    CompatibilityRecord record;
    record.modelId = QStringLiteral("MacBookPro11,3");
    record.targetMajor = 26;
    record.targetName = QStringLiteral("Tahoe");
    record.route = QStringLiteral("oclp-stable");
    record.apple.status = QStringLiteral("not-supported");
    record.apple.ceiling = 11;
    record.apple.security.status = QStringLiteral("in-latest-batch");
    record.apple.security.lastListed = QStringLiteral("26.3.1");
    record.apple.security.date = QStringLiteral("2026-03-10");
    record.oclp.status = QStringLiteral("stable");
    record.oclp.release =
        PatcherRelease{QStringLiteral("2.4.1"), QStringLiteral("stable"), QStringLiteral("2025-09-15"), std::nullopt};
    // One finding is a limitation and one a check. The ids in the last field of each refer to
    // entries of assessment.sources further down; an id without an entry there would point to
    // nothing.
    record.oclp.findings = {
        CompatibilityFinding{QStringLiteral("graphics-without-metal"),
                             QStringLiteral("limitation"),
                             QStringLiteral("Graphics without Metal"),
                             QStringLiteral("Expect slower graphics after root patches."),
                             {QStringLiteral("oclp-models")}},
        CompatibilityFinding{QStringLiteral("fusion-drive"),
                             QStringLiteral("check"),
                             QStringLiteral("Check the startup disk"),
                             QStringLiteral("Fusion drives need to be split first."),
                             {QStringLiteral("oclp-post-install")}},
    };
    // The two ids are the sources that disagree, and both are listed in assessment.sources as
    // well.
    record.oclp.conflicts = {SourceConflict{QStringLiteral("wifi"),
                                            QStringLiteral("The sources disagree on Wi-Fi after root patches."),
                                            {QStringLiteral("oclp-models"), QStringLiteral("apple-specs")}}};
    record.verifiedAt = QStringLiteral("2026-02-14");
    record.knowledgeVersion = QStringLiteral("2026.02");
    // Stored by copy once the record is complete; a field set on record after this line would be
    // lost.
    assessment.compatibility = record;

    assessment.confidence = QStringLiteral("medium");
    assessment.evidenceRationale = QStringLiteral("Based on Apple’s model list and the patcher’s support table.");
    assessment.installationEvidence.level = QStringLiteral("none");
    assessment.nextAction = QStringLiteral("Prepare.");
    assessment.sources = {
        source("apple-specs", "Apple: MacBook Pro technical specifications", "https://support.apple.com/specs"),
        source("oclp-models", "Dortania: Supported Models", "https://dortania.github.io/models"),
        source("oclp-post-install", "Dortania: Post-Install", "https://dortania.github.io/post")};
    assessment.limitations = {QStringLiteral("Tessary cannot see the Mac’s firmware password.")};
    assessment.knowledgeVersion = QStringLiteral("2026.02");
    // The same day as the record's verifiedAt, just as both knowledge versions are 2026.02.
    assessment.reviewedAt = QStringLiteral("2026-02-14");
    return assessment;
}

// An app model whose engine answers with the given records, after this Mac was read and
// assessed.
class PageHarness
{
public:
    // The default profile, on 11.7, fits the current release 11 of patchedAssessment(). Pass
    // another one when the assessment describes a different Mac, since the engine answers with its
    // records whatever hardware it is asked about.
    PageHarness(const CompatibilityAssessment &assessment, const std::optional<UpgradePlan> &plan,
                HardwareProfile profile = macProfile("MacBookPro11,3", "11.7"))
    {
        app.hardware->setProfile(std::move(profile));
        // The profile and the engine factory are both in place before start(). The lambda captures
        // copies, so it can build further engines after the constructor's arguments are gone.
        app.makeEngine = [assessment, plan] { return cannedEngine(assessment, plan); };
        app.start();
        app.settle();
    }

    [[nodiscard]] AppModel &model() { return *app.model; }

    AppModelHarness app;
};

// The canvas of the detail area behind a page, as the main window draws it.
class CanvasHost final : public Backdrop
{
public:
    // Adding the page to the layout makes it a child of this host, which then deletes it. Create
    // the page with new: one on the stack, declared before its host, would be destroyed twice.
    explicit CanvasHost(QWidget *page)
    {
        auto *layout = new QVBoxLayout(this);
        // Without the default margins the page reaches the edges of the canvas.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
    }
};

// Every widget below `root` whose accessible name starts with `prefix`, in creation order.
template <typename Widget = QWidget> QList<Widget *> namedChildren(const QWidget &root, const QString &prefix)
{
    // Hidden widgets are found too, while root itself is not. The comparison is case-sensitive,
    // and an empty prefix matches every child of the requested type.
    QList<Widget *> found;
    for (Widget *child : root.findChildren<Widget *>()) {
        if (child->accessibleName().startsWith(prefix))
            found << child;
    }
    return found;
}

} // namespace corbelan::testing

// Times the shipped knowledge package through the compatibility service: starting the engine
// (validation, evaluation, catalog decoding) and one call of assess, plan and phoneHTML over
// the release self-test's fixture Macs.
//
//   build/bench/knowledge_package_bench [--phone-plans FOLDER]
//
// With --phone-plans it also writes the phone plans of an official, an experimental and a blocked
// fixture into FOLDER (scripts/phone-plan-screenshots renders them).
#include "compat/engine/CompatibilityService.h"
#include "foundation/AtomicFile.h"
#include "system/CoreResourceBundle.h"
#include "system/HardwareProfile.h"

#include "support/BenchReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace corbelan;

namespace {

// Eight hand-written Mac descriptions are turned into hardware profiles and assessed once up
// front. Those stored assessments then feed the timed plan and phoneHTML loops, so neither figure
// contains any assess time. Timings pass through timeIt, which yields microsecond samples, and
// report prints their median. main sets the resource search roots before it builds any service.
// The table's order matters, because the optional export at the end pairs assessments and names by
// index.
struct Fixture
{
    const char *name;
    const char *model;
    // Null stands for a Mac whose version isn't known, as in the no-version entry; profileOf tests
    // for it before converting.
    const char *osVersion;
    bool identityConflict;
    // The major version handed to assess. The downgrade entry puts it below the installed one: 11
    // against 26.0.
    double target;
};

// The first three are the phone plans written with --phone-plans.
const Fixture kFixtures[] = {
    {"official", "iMac20,2", "15.7", false, 26},         {"experimental", "MacBookPro11,3", "11.7", false, 26},
    {"blocked", "MacBookPro15,1", "15.7", false, 26},    {"blocked-air", "MacBookAir8,1", "14.7", false, 26},
    {"unknown-model", "Mac99,99", "26.0", false, 26},    {"downgrade", "MacBookPro11,3", "26.0", false, 11},
    {"identity-conflict", "iMac20,2", "15.7", true, 26}, {"no-version", "iMac20,2", nullptr, false, 26},
};
// Divisor for the per-call figures. It has to equal the number of service calls in one timed
// round, so it is taken from the array's size and follows the table when entries are added or
// removed.
constexpr double kFixtureCount = static_cast<double>(std::size(kFixtures));

HardwareProfile profileOf(const Fixture &fixture)
{
    HardwareProfile profile;
    profile.modelIdentifier = QString::fromLatin1(fixture.model);
    // Skipping the assignment for a null pointer leaves the field as HardwareProfile's constructor
    // set it, which keeps "no version" distinct from a version that was filled in.
    if (fixture.osVersion)
        profile.osVersion = QString::fromLatin1(fixture.osVersion);
    profile.identityConflict = fixture.identityConflict;
    return profile;
}

// One set of answers serves all the fixtures, blocked ones included, so differences between their
// plans come from the assessments alone.
const QJsonObject kAnswers{{QStringLiteral("schemaVersion"), 1},
                           {QStringLiteral("deviceRole"), QStringLiteral("secondary")},
                           {QStringLiteral("checks"), QJsonObject{{QStringLiteral("backup"), true},
                                                                  {QStringLiteral("storage"), true},
                                                                  {QStringLiteral("apps"), true},
                                                                  {QStringLiteral("recovery"), true},
                                                                  {QStringLiteral("limitations"), true}}},
                           {QStringLiteral("unsupportedAcknowledged"), true},
                           {QStringLiteral("reviewRequired"), false}};

// The version here stays at 15.7 even for fixtures that carry another one, such as the
// experimental Mac at 11.7; the fixture's own version reaches the engine through assess.
const QJsonObject kEnvironment{{QStringLiteral("mode"), QStringLiteral("manual")},
                               {QStringLiteral("osVersion"), QStringLiteral("15.7")},
                               {QStringLiteral("graphics"), QJsonArray{}}};

// `rounds` timings of `work`, in microseconds, each divided by `calls`, the number of calls one
// round of `work` makes.
std::vector<double> timeIt(int rounds, double calls, const std::function<void()> &work)
{
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(rounds));
    // secondsOf answers in seconds, so with 8 calls a round of 0.0008 s is stored as 0.0008 * 1e6
    // / 8 = 100 µs.
    for (int round = 0; round < rounds; ++round)
        micros.push_back(bench::secondsOf(work) * 1e6 / calls);
    return micros;
}

void report(const char *what, const std::vector<double> &micros)
{
    bench::printMedian(what, micros, "us");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QString phonePlanFolder;
    const QStringList arguments = application.arguments();
    // Just two forms are accepted: no argument, or the flag with a folder. The flag alone makes
    // two arguments, fails both tests and ends with the usage text and status 2.
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--phone-plans")) {
        phonePlanFolder = arguments.at(2);
    } else if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: %s [--phone-plans FOLDER]\n", argv[0]);
        return 2;
    }
    // The build lays the bundle out in build/bin; this program lives in build/bench.
    CoreResourceBundle::setSearchRoots({QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")});

    // The service is a local of the timed lambda, so a sample covers its destruction as well as
    // its construction.
    report("start the engine", timeIt(20, 1, [] { CompatibilityService service; }));

    CompatibilityService service;
    std::printf("catalog: %lld models, %lld releases\n", static_cast<long long>(service.models().size()),
                static_cast<long long>(service.releases().size()));
    constexpr int kRounds = 200;
    std::vector<CompatibilityAssessment> assessments;
    // Filled in table order, so assessments[i] belongs to kFixtures[i]; the export loop below
    // depends on that.
    for (const Fixture &fixture : kFixtures)
        assessments.push_back(service.assess(profileOf(fixture), fixture.target));

    // The profile is built inside the loop, so this figure includes the small cost of profileOf.
    report("assess, per call", timeIt(kRounds, kFixtureCount, [&] {
               for (const Fixture &fixture : kFixtures)
                   (void)service.assess(profileOf(fixture), fixture.target);
           }));
    report("plan, per call", timeIt(kRounds, kFixtureCount, [&] {
               for (const CompatibilityAssessment &assessment : assessments)
                   (void)service.plan(assessment, kAnswers, kEnvironment);
           }));
    report("phoneHTML, per call", timeIt(kRounds, kFixtureCount, [&] {
               for (const CompatibilityAssessment &assessment : assessments)
                   (void)service.phoneHTML(assessment, kAnswers, kEnvironment);
           }));
    std::printf("(over the %zu release self-test fixtures, %d rounds)\n", std::size(kFixtures), kRounds);

    // Nothing is written without a folder name; an empty one given after the flag ends here too.
    if (phonePlanFolder.isEmpty())
        return 0;
    // mkpath creates missing parents and also succeeds when the folder exists, so repeated runs
    // can use the same one.
    if (!QDir().mkpath(phonePlanFolder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(phonePlanFolder));
        return 1;
    }
    // The bound is tied by hand to the first three table entries, which become official.html,
    // experimental.html and blocked.html. Reordering the table changes which plans are written.
    for (std::size_t index = 0; index < 3; ++index) {
        const QString html = service.phoneHTML(assessments[index], kAnswers, kEnvironment);
        const QString path =
            QDir(phonePlanFolder).filePath(QString::fromLatin1(kFixtures[index].name) + QStringLiteral(".html"));
        writeFileAtomically(path, html.toUtf8());
        std::printf("wrote %s\n", qPrintable(path));
    }
    return 0;
}

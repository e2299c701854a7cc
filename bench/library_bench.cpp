// Times the saved-Mac library, its CSV report, the maintenance journal and the field-guide
// writer on full-sized inputs (50 Macs, 100 check-ins, 50 guides):
//   build/bench/library_bench [--field-guides FOLDER]
//
// With --field-guides it also writes one field-guide folder of three saved Macs, planned by the
// shipped knowledge package, into FOLDER and prints its path (scripts/field-guide-screenshots
// renders it).
#include "compat/engine/CompatibilityService.h"
#include "library/MacFleetGuideWriter.h"
#include "library/MacLibraryStore.h"
#include "library/MacMaintenanceJournal.h"
#include "system/CoreResourceBundle.h"
#include "system/HardwareProfile.h"

#include "support/BenchReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace corbelan;

namespace {

// `rounds` timings of `work`, in microseconds.
std::vector<double> timeIt(int rounds, const std::function<void()> &work)
{
    std::vector<double> micros;
    // A sample here is one whole call of the work, with no division: 0.002 s is stored as 2000 µs.
    for (int round = 0; round < rounds; ++round)
        micros.push_back(bench::secondsOf(work) * 1e6);
    return micros;
}

void report(const char *what, const std::vector<double> &micros)
{
    bench::printMedian(what, micros, "us");
}

// The model and save time follow from the index, so entries are told apart without any random
// content but the id. Index 0 gives iMac10,1 saved at 09:00:00 UTC, and index 49 gives iMac59,1
// saved at 09:00:49.
SavedMac savedMac(int index)
{
    SavedMac mac;
    // Drawn anew on every call, so calling this twice with one index describes two different Macs.
    // To save the same Mac again, a caller has to keep the earlier value.
    mac.id = QUuid::createUuid();
    // The double quotes and the comma are characters that a CSV field must quote or double, so the
    // report is timed with escaping work to do.
    mac.label = QStringLiteral("Studio Mac %1 \"upstairs\", =left desk").arg(index);
    mac.modelIdentifier = QStringLiteral("iMac%1,1").arg(index + 10);
    mac.installedOS = QStringLiteral("10.15.7");
    mac.targetMajor = 14;
    mac.savedAt = QDateTime(QDate(2025, 1, 1), QTime(9, 0), QTimeZone::utc()).addSecs(index);
    return mac;
}

const QJsonObject kEnvironment{{QStringLiteral("mode"), QStringLiteral("manual")},
                               {QStringLiteral("graphics"), QJsonArray{}}};

// Runs one Mac through assess and then phoneHTML, with an empty set of answers. The result is
// filled by position: name, model, target name, page. The target name comes from the assessment,
// not from the number passed in.
MacFleetPlan planFor(CompatibilityService &engine, const QString &name, const QString &model, const QString &os,
                     double target)
{
    HardwareProfile profile;
    profile.modelIdentifier = model;
    profile.osVersion = os;
    profile.warnings = {QStringLiteral("Saved Mac description; not verified on a physically connected Mac.")};
    const CompatibilityAssessment assessment = engine.assess(profile, target);
    return {name, model, assessment.targetName, engine.phoneHTML(assessment, QJsonObject{}, kEnvironment)};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QString guideFolder;
    const QStringList arguments = application.arguments();
    // The flag needs its folder: given alone it makes two arguments, which matches neither
    // branch's accepted form and ends with status 2.
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--field-guides")) {
        guideFolder = arguments.at(2);
    } else if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: %s [--field-guides FOLDER]\n", argv[0]);
        return 2;
    }
    CoreResourceBundle::setSearchRoots({QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")});
    // Everything the timings write goes below this folder, which Qt deletes with its contents when
    // main returns. The sample guides go to the caller's folder instead, so they outlast the run.
    QTemporaryDir scratch;
    constexpr int kRounds = 50;

    const MacLibraryStore store(scratch.filePath(QStringLiteral("Library/TessarySavedMacs.json")));
    QList<SavedMac> macs;
    // The list keeps what save returned rather than what was passed in, so the replace timing and
    // the CSV report work on the store's own version of each Mac. All 50 are in place before load
    // is timed.
    for (int index = 0; index < 50; ++index)
        macs.append(store.save(savedMac(index)));
    report("library load, 50 Macs", timeIt(kRounds, [&] { (void)store.load(); }));
    report("library save (replace), 50 Macs", timeIt(kRounds, [&] { (void)store.save(macs.first()); }));
    // The report is given the list in memory, so this figure contains no loading of the library.
    report("CSV report, 50 Macs", timeIt(kRounds, [&] { (void)MacLibraryStore::collectionCSV(macs, {}); }));

    const MacMaintenanceJournal journal(scratch.filePath(QStringLiteral("Commercial/MacUpdateHistory.json")));
    // Captured by reference and raised on each call, so check-ins differ in their build even when
    // their clock times are equal. The filling loop uses 23H1 to 23H100, and the 50 timed rounds
    // go on from 23H101 to 23H150.
    int build = 0;
    const auto checkin = [&build] {
        MacMaintenanceCheckin value;
        value.id = QUuid::createUuid();
        value.checkedAt = QDateTime::currentDateTimeUtc();
        value.modelIdentifier = QStringLiteral("MacBookPro11,1");
        value.macOSVersion = QStringLiteral("14.7");
        value.macOSBuild = QStringLiteral("23H%1").arg(++build);
        return value;
    };
    // Filled before the clock starts, so the timed calls meet a journal that has already taken 100
    // check-ins instead of an empty one.
    for (int index = 0; index < 100; ++index)
        (void)journal.record(checkin());
    report("journal record, 100 check-ins", timeIt(kRounds, [&] { (void)journal.record(checkin()); }));

    CompatibilityService engine;
    QList<MacFleetPlan> plans;
    // The plans are made beforehand, which keeps assessment and page building out of the writer's
    // figure. They differ in name alone, since model, version and target are the same for all 50.
    for (int index = 0; index < 50; ++index)
        plans.append(planFor(engine, QStringLiteral("Mac %1").arg(index), QStringLiteral("MacBookPro11,3"),
                             QStringLiteral("11.7"), 26));
    const QString guides = scratch.filePath(QStringLiteral("Guides"));
    QDir().mkpath(guides);
    // write answers the path of the folder it made, and removing that folder keeps rounds from
    // piling up copies. The removal runs inside the timed work, so its cost is part of the figure.
    report("field guides, 50 plans (write+verify)",
           timeIt(10, [&] { QDir(MacFleetGuideWriter::write(plans, guides)).removeRecursively(); }));

    if (guideFolder.isEmpty())
        return 0;
    if (!QDir().mkpath(guideFolder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(guideFolder));
        return 1;
    }
    // The names try the escaping in the pages: the first holds an ampersand, quotes and angle
    // brackets, while the last already looks escaped. It shows as typed only if its ampersands are
    // escaped again.
    const QList<MacFleetPlan> sample = {
        planFor(engine, QStringLiteral("Tom & Jerry's <\"studio\"> Mac"), QStringLiteral("MacBookPro11,3"),
                QStringLiteral("11.7"), 26),
        planFor(engine, QStringLiteral("Front desk iMac"), QStringLiteral("iMac20,2"), QStringLiteral("15.7"), 26),
        planFor(engine, QStringLiteral("Old &lt;Air&gt;"), QStringLiteral("MacBookAir8,1"), QStringLiteral("14.7"), 26),
    };
    // A relative argument is made absolute before the write, so it is resolved against the current
    // directory of this process.
    std::printf("%s\n", qPrintable(MacFleetGuideWriter::write(sample, QDir(guideFolder).absolutePath())));
    return 0;
}

// Saves, renames, deletes and checkpoints sessions in a loop until it is killed, writing one byte
// to standard output after each step so that the test can kill it at chosen places. Arguments:
// the sessions folder and a seed.
#include "health/PerformanceSession.h"
#include "health/PerformanceSessionStore.h"
#include "process/DiagnosticsLog.h"

#include <QDateTime>

#include <random>

#include <unistd.h>

namespace {

// Uses write() directly because buffered output could hold the byte back past the next step, and
// the reader would then kill at the wrong place. A failed write ends the process at once with
// status 3.
void step()
{
    const char byte = '.';
    if (::write(STDOUT_FILENO, &byte, 1) != 1)
        ::_exit(3);
}

corbelan::PerformanceSession randomSession(std::mt19937 &random, int round)
{
    using namespace corbelan;
    // Rounds are 600 seconds apart and the random offset stays below 500, so each session starts
    // later than the one before: round 0 by +499 at the latest, round 1 from +600.
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000 + round * 600 + random() % 500, Qt::UTC);
    PerformanceSession session =
        PerformanceSession::create(QUuid::createUuid(), QStringLiteral("Round %1").arg(round), start, 2, {});
    // Gives 0 to 59 points, so sessions without any points are stored too.
    const int points = static_cast<int>(random() % 60);
    for (int index = 0; index < points; ++index) {
        SessionPoint point;
        point.t = index * 2.0;
        point.cpu = static_cast<double>(random() % 100) / 100.0;
        point.cpuCelsius = 40.0 + static_cast<double>(random() % 60);
        point.speedLimit = 100 - static_cast<qint64>(random() % 30);
        session.points.append(point);
    }
    if (random() % 2)
        session.events.append({1.5, SessionEvent::Kind::Marker, QStringLiteral("Slow")});
    return session;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    corbelan::DiagnosticsLog log; // without a file: checkpoint failures are dropped
    const corbelan::PerformanceSessionStore store(QString::fromLocal8Bit(argv[1]), &log);
    // The seed repeats the same random draws, but session identifiers come from createUuid() and
    // differ between runs.
    std::mt19937 random(static_cast<std::mt19937::result_type>(std::stoul(argv[2])));
    for (int round = 0;; ++round) {
        corbelan::PerformanceSession session = randomSession(random, round);
        store.checkpoint(session);
        step();
        session.end = corbelan::PerformanceSession::EndReason::Stopped;
        session.endedAt = session.startedAt.addSecs(static_cast<qint64>(session.duration()) + 2);
        (void)store.save(session);
        step();
        // The checkpoint goes only after the save, so a kill between the two steps doesn't find
        // the session already dropped from both places.
        store.clearCheckpoint();
        const QList<corbelan::PerformanceSessionSummary> listed = store.list();
        // The emptiness test comes first because the index below is taken modulo the list size,
        // which must not be zero.
        if (!listed.isEmpty() && random() % 3 == 0) {
            store.rename(listed.at(static_cast<qsizetype>(random() % listed.size())).id, QStringLiteral("Renamed"));
            step();
        }
        if (!listed.isEmpty() && random() % 4 == 0) {
            // The list was read before the rename, so this may pick the session just renamed; the
            // lookup goes by identifier, not by title.
            store.deleteSession(listed.at(static_cast<qsizetype>(random() % listed.size())).id);
            step();
        }
    }
}

#include "Finding.h"
#include "StoreFile.h"

#include "foundation/Error.h"
#include "health/PerformanceSession.h"
#include "health/PerformanceSessionStore.h"
#include "health/SessionJson.h"
#include "process/DiagnosticsLog.h"

#include <QByteArray>
#include <QDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace corbelan;
using namespace corbelan::fuzz;

namespace {

// A session file or checkpoint the store accepts is written back and read again unchanged, and
// its index entry survives the index's own round trip.
void checkSession(const QByteArray &bytes)
{
    PerformanceSession session;
    try {
        session = decodeSession(bytes);
    } catch (const Error &) {
        return;
    }
    QByteArray written;
    try {
        written = encodeSession(session);
    } catch (const Error &) {
        fault("a session read from a file cannot be written back", bytes);
    }
    try {
        if (decodeSession(written) != session)
            fault("a session's own file decodes to another session", written);
        const QList<PerformanceSessionSummary> index{session.summary()};
        if (decodeSessionIndex(encodeSessionIndex(index)) != index)
            fault("a session's index entry decodes to another entry", written);
    } catch (const Error &error) {
        fault(error.what(), written);
    }
}

// An index the store accepts is listed as it reads, newest first, and survives its round trip.
void checkIndex(const QByteArray &bytes)
{
    QList<PerformanceSessionSummary> summaries;
    bool decoded = true;
    try {
        summaries = decodeSessionIndex(bytes);
    } catch (const Error &) {
        decoded = false;
    }
    if (decoded) {
        try {
            if (decodeSessionIndex(encodeSessionIndex(summaries)) != summaries)
                fault("an index's own file decodes to another index", encodeSessionIndex(summaries));
        } catch (const Error &error) {
            fault(error.what(), bytes);
        }
    }

    static DiagnosticsLog log; // without a file: nothing is recorded
    const QString folder = QDir(storeFolder()).filePath(QStringLiteral("Sessions"));
    QDir().mkpath(folder);
    (void)placeStoreFile(QStringLiteral("Sessions/Sessions.json"), bytes);
    const PerformanceSessionStore store(folder, &log);
    const QList<PerformanceSessionSummary> listed = store.list();
    if (!std::is_sorted(listed.begin(), listed.end(),
                        [](const auto &left, const auto &right) { return left.startedAt > right.startedAt; }))
        fault("the store lists sessions out of order", bytes);
    if (decoded) {
        std::stable_sort(summaries.begin(), summaries.end(),
                         [](const auto &left, const auto &right) { return left.startedAt > right.startedAt; });
        if (listed != summaries)
            fault("the store lists another index than the file holds", bytes);
    } else if (!listed.isEmpty()) {
        fault("the store lists sessions from an index that does not decode", bytes);
    }
}

} // namespace

// A recorded session's file, its crash checkpoint and the index of sessions, as found on disk.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    checkSession(bytes);
    checkIndex(bytes);
    return 0;
}

/*
 * Turns session records into JSON and back, for whole recordings and for the index of summaries.
 * Writing goes through the toJson overloads, where the one for a session calls those for its
 * context, points, frames and events. Reading mirrors this: each public function wraps its object
 * in a JsonReader and passes it to a private reader function, and sessionFrom hands nested readers
 * to the same functions. The two directions share nothing but the key texts and the enum tables,
 * so a key has to be changed on both sides together. The byte-level functions at the end add
 * parsing and printing of the text.
 */
#include "health/SessionJson.h"

#include "foundation/IsoDate.h"
#include "foundation/JsonCoding.h"
#include "health/HealthJson.h"
#include "health/PerformanceSession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace corbelan {
namespace {

// The store's one date form; a date in any other form makes the file unreadable.
QDateTime wholeSecondDate(const JsonReader &reader, const QString &key)
{
    // \A and \z: "$" would also accept a line break after the date.
    static const QRegularExpression form(
        QStringLiteral("\\A[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z\\z"));
    // The pattern checks the shape alone, so 2025-13-45T00:00:00Z passes it. parseIsoDate then
    // decides whether there is such a date, and nullopt from either step leads to the same error.
    const QString text = reader.string(key);
    const std::optional<QDateTime> date = form.match(text).hasMatch() ? parseIsoDate(text) : std::nullopt;
    if (!date)
        throw JsonDecodeError(reader.pathOf(key), QStringLiteral("expected a date such as 2025-03-01T09:15:00Z"));
    return *date;
}

// Only an absent key gives nullopt. A date that is present but malformed still throws, so damage
// is not mistaken for a recording without an end.
std::optional<QDateTime> optionalWholeSecondDate(const JsonReader &reader, const QString &key)
{
    if (!reader.has(key))
        return std::nullopt;
    return wholeSecondDate(reader, key);
}

QUuid uuid(const JsonReader &reader, const QString &key)
{
    // QUuid::fromString does not throw on bad text but returns a null UUID, and it also takes
    // braces. Checking the form first turns bad text into an error that names the key.
    static const QRegularExpression form(
        QStringLiteral("\\A[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\z"));
    const QString text = reader.string(key);
    if (!form.match(text).hasMatch())
        throw JsonDecodeError(reader.pathOf(key), QStringLiteral("expected a UUID"));
    return QUuid::fromString(text);
}

QString uuidText(const QUuid &id)
{
    // QUuid prints braces by default and uses lower case. The braces have to go because the
    // pattern in uuid() has none, and an id written with them could not be read back.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// The presence test comes first because unsignedIntegerFromJson reads the key as a required one.
std::optional<quint64> optionalUnsigned(const JsonReader &reader, const QString &key)
{
    if (!reader.has(key))
        return std::nullopt;
    return unsignedIntegerFromJson(reader, key);
}

// A value of 0 is written like any other: zero bytes of swap is a reading, while a missing key
// means that there was none. QJsonValue has no constructor for quint64, hence the conversion
// before the value is set.
void setOptionalUnsigned(JsonWriter &writer, const QString &key, const std::optional<quint64> &value)
{
    if (value)
        writer.set(key, unsignedJsonValue(*value));
}

// Only logicalCores and memoryBytes are required. Every other field may be missing and then stays
// nullopt.
SessionContext contextFrom(const JsonReader &reader)
{
    SessionContext context;
    context.modelIdentifier = reader.optionalString(QStringLiteral("modelIdentifier"));
    context.modelName = reader.optionalString(QStringLiteral("modelName"));
    context.osVersion = reader.optionalString(QStringLiteral("osVersion"));
    context.osBuild = reader.optionalString(QStringLiteral("osBuild"));
    context.unsupportedOS = reader.optionalBoolean(QStringLiteral("unsupportedOS"));
    context.openCoreVersion = reader.optionalString(QStringLiteral("openCoreVersion"));
    context.rootPatchesMatch = reader.optionalBoolean(QStringLiteral("rootPatchesMatch"));
    context.logicalCores = reader.integer(QStringLiteral("logicalCores"));
    context.memoryBytes = unsignedIntegerFromJson(reader, QStringLiteral("memoryBytes"));
    if (const auto profile = reader.optionalNested(QStringLiteral("profile")))
        context.profile = thermalProfileFromJson(profile->object());
    context.thermalSource = reader.optionalEnumeration(QStringLiteral("thermalSource"), thermalSourceTable());
    return context;
}

// Only "t" is required, so {"t": 5} is a valid point without readings. Because the rest is
// optional, a key that differs from the one in toJson(SessionPoint) raises no error: the reading
// just comes back as absent.
SessionPoint pointFrom(const JsonReader &reader)
{
    SessionPoint point;
    point.t = reader.number(QStringLiteral("t"));
    point.cpu = reader.optionalNumber(QStringLiteral("cpu"));
    point.memoryUsed = optionalUnsigned(reader, QStringLiteral("mu"));
    point.pressure = reader.optionalInteger(QStringLiteral("mp"));
    point.swap = optionalUnsigned(reader, QStringLiteral("sw"));
    point.cpuCelsius = reader.optionalNumber(QStringLiteral("ct"));
    point.gpuCelsius = reader.optionalNumber(QStringLiteral("gt"));
    point.fanRPM = reader.optionalNumber(QStringLiteral("fr"));
    point.fanFraction = reader.optionalNumber(QStringLiteral("ff"));
    point.speedLimit = reader.optionalInteger(QStringLiteral("sl"));
    point.thermal = reader.optionalInteger(QStringLiteral("th"));
    point.gpu = reader.optionalNumber(QStringLiteral("gpu"));
    point.gpuWatts = reader.optionalNumber(QStringLiteral("gw"));
    point.diskRead = reader.optionalNumber(QStringLiteral("dr"));
    point.diskWrite = reader.optionalNumber(QStringLiteral("dw"));
    point.networkIn = reader.optionalNumber(QStringLiteral("ni"));
    point.networkOut = reader.optionalNumber(QStringLiteral("no"));
    return point;
}

// The values fill the members of SessionProcessFrame by position, so this order has to follow the
// order of declaration there. "rest" and "unmeasured" may be absent; the time, the process list
// and "other" may not.
SessionProcessFrame frameFrom(const JsonReader &reader)
{
    return {reader.number(QStringLiteral("t")),
            reader.list(QStringLiteral("top"),
                        [](const JsonReader &item) { return processActivityFromJson(item.object()); }),
            reader.number(QStringLiteral("other")), reader.optionalNumber(QStringLiteral("rest")),
            reader.optionalInteger(QStringLiteral("unmeasured"))};
}

// An event has no optional part: a missing time, kind or detail makes decoding fail.
SessionEvent eventFrom(const JsonReader &reader)
{
    return {reader.number(QStringLiteral("t")), reader.enumeration(QStringLiteral("kind"), sessionEventKindTable()),
            reader.string(QStringLiteral("detail"))};
}

// endedAt is the only key that may be missing at this level. Nothing here catches an exception, so
// one unreadable point, frame or event gives up the whole session instead of returning part of it.
PerformanceSession sessionFrom(const JsonReader &reader)
{
    PerformanceSession session;
    session.version = reader.integer(QStringLiteral("version"));
    session.id = uuid(reader, QStringLiteral("id"));
    session.title = reader.string(QStringLiteral("title"));
    session.startedAt = wholeSecondDate(reader, QStringLiteral("startedAt"));
    session.endedAt = optionalWholeSecondDate(reader, QStringLiteral("endedAt"));
    session.end = reader.enumeration(QStringLiteral("end"), sessionEndReasonTable());
    session.sampleInterval = reader.number(QStringLiteral("sampleInterval"));
    session.context = contextFrom(reader.nested(QStringLiteral("context")));
    session.points = reader.list(QStringLiteral("points"), pointFrom);
    session.processes = reader.list(QStringLiteral("processes"), frameFrom);
    session.events = reader.list(QStringLiteral("events"), eventFrom);
    return session;
}

// Filled by position, like a process frame. peakCPU and peakCPUCelsius are read as the same type,
// and so are minSpeedLimit and maxPressure. Swapping either pair in the struct would still compile
// and would silently exchange the two values.
PerformanceSessionSummary summaryFrom(const JsonReader &reader)
{
    return {uuid(reader, QStringLiteral("id")),
            reader.string(QStringLiteral("title")),
            wholeSecondDate(reader, QStringLiteral("startedAt")),
            reader.number(QStringLiteral("duration")),
            reader.enumeration(QStringLiteral("end"), sessionEndReasonTable()),
            reader.integer(QStringLiteral("markers")),
            reader.optionalNumber(QStringLiteral("peakCPU")),
            reader.optionalNumber(QStringLiteral("peakCPUCelsius")),
            reader.optionalInteger(QStringLiteral("minSpeedLimit")),
            reader.optionalInteger(QStringLiteral("maxPressure"))};
}

} // namespace

QJsonObject toJson(const SessionContext &context)
{
    JsonWriter writer;
    writer.setOptional(QStringLiteral("modelIdentifier"), context.modelIdentifier)
        .setOptional(QStringLiteral("modelName"), context.modelName)
        .setOptional(QStringLiteral("osVersion"), context.osVersion)
        .setOptional(QStringLiteral("osBuild"), context.osBuild)
        .setOptional(QStringLiteral("unsupportedOS"), context.unsupportedOS)
        .setOptional(QStringLiteral("openCoreVersion"), context.openCoreVersion)
        .setOptional(QStringLiteral("rootPatchesMatch"), context.rootPatchesMatch)
        .set(QStringLiteral("logicalCores"), context.logicalCores)
        .set(QStringLiteral("memoryBytes"), unsignedJsonValue(context.memoryBytes));
    // toJson needs the profile itself and not the optional, so presence is tested here before it
    // is converted.
    if (context.profile)
        writer.set(QStringLiteral("profile"), toJson(*context.profile));
    writer.setOptionalEnum(QStringLiteral("thermalSource"), context.thermalSource, thermalSourceTable());
    return writer.object();
}

SessionContext sessionContextFromJson(const QJsonObject &object)
{
    return contextFrom(JsonReader(object));
}

// Floating-point fields go through the finite setters because JSON has no form for NaN or
// infinity; integer fields cannot hold either and use the plain ones. A point at 12.5 s that has
// only a CPU load of 0.5 becomes {"cpu":0.5,"t":12.5}.
QJsonObject toJson(const SessionPoint &point)
{
    JsonWriter writer;
    writer.setFinite(QStringLiteral("t"), point.t).setOptionalFinite(QStringLiteral("cpu"), point.cpu);
    setOptionalUnsigned(writer, QStringLiteral("mu"), point.memoryUsed);
    writer.setOptional(QStringLiteral("mp"), point.pressure);
    setOptionalUnsigned(writer, QStringLiteral("sw"), point.swap);
    writer.setOptionalFinite(QStringLiteral("ct"), point.cpuCelsius)
        .setOptionalFinite(QStringLiteral("gt"), point.gpuCelsius)
        .setOptionalFinite(QStringLiteral("fr"), point.fanRPM)
        .setOptionalFinite(QStringLiteral("ff"), point.fanFraction)
        .setOptional(QStringLiteral("sl"), point.speedLimit)
        .setOptional(QStringLiteral("th"), point.thermal)
        .setOptionalFinite(QStringLiteral("gpu"), point.gpu)
        .setOptionalFinite(QStringLiteral("gw"), point.gpuWatts)
        .setOptionalFinite(QStringLiteral("dr"), point.diskRead)
        .setOptionalFinite(QStringLiteral("dw"), point.diskWrite)
        .setOptionalFinite(QStringLiteral("ni"), point.networkIn)
        .setOptionalFinite(QStringLiteral("no"), point.networkOut);
    return writer.object();
}

SessionPoint sessionPointFromJson(const QJsonObject &object)
{
    return pointFrom(JsonReader(object));
}

QJsonObject toJson(const SessionProcessFrame &frame)
{
    // The keys are easy to mix up: "other" holds the unattributed CPU percentage, while "rest"
    // holds the other measured one. frameFrom relies on the same pairing.
    return JsonWriter()
        .setFinite(QStringLiteral("t"), frame.t)
        .setList(QStringLiteral("top"), frame.top, [](const ProcessActivity &item) { return toJson(item); })
        .setFinite(QStringLiteral("other"), frame.unattributedCPUPercent)
        .setOptionalFinite(QStringLiteral("rest"), frame.otherMeasuredCPUPercent)
        .setOptional(QStringLiteral("unmeasured"), frame.unmeasuredCount)
        .object();
}

SessionProcessFrame sessionProcessFrameFromJson(const QJsonObject &object)
{
    return frameFrom(JsonReader(object));
}

QJsonObject toJson(const SessionEvent &event)
{
    // The kind is stored as its text from sessionEventKindTable, so changing a text there would no
    // longer match events in recordings that are already stored.
    return JsonWriter()
        .setFinite(QStringLiteral("t"), event.t)
        .setEnum(QStringLiteral("kind"), event.kind, sessionEventKindTable())
        .set(QStringLiteral("detail"), event.detail)
        .object();
}

SessionEvent sessionEventFromJson(const QJsonObject &object)
{
    return eventFrom(JsonReader(object));
}

// The dates from formatIsoDate have to fit the pattern in wholeSecondDate, otherwise a session
// could be written but not read again.
QJsonObject toJson(const PerformanceSession &session)
{
    JsonWriter writer;
    writer.set(QStringLiteral("version"), session.version)
        .set(QStringLiteral("id"), uuidText(session.id))
        .set(QStringLiteral("title"), session.title)
        .set(QStringLiteral("startedAt"), formatIsoDate(session.startedAt));
    // Without an end date the key is left out, which sessionFrom reads back as nullopt.
    if (session.endedAt)
        writer.set(QStringLiteral("endedAt"), formatIsoDate(*session.endedAt));
    // The lambdas choose the overload for each item type. toJson is overloaded, so its bare name
    // would not tell setList which function is meant.
    writer.setEnum(QStringLiteral("end"), session.end, sessionEndReasonTable())
        .setFinite(QStringLiteral("sampleInterval"), session.sampleInterval)
        .set(QStringLiteral("context"), toJson(session.context))
        .setList(QStringLiteral("points"), session.points, [](const SessionPoint &item) { return toJson(item); })
        .setList(QStringLiteral("processes"), session.processes,
                 [](const SessionProcessFrame &item) { return toJson(item); })
        .setList(QStringLiteral("events"), session.events, [](const SessionEvent &item) { return toJson(item); });
    return writer.object();
}

PerformanceSession performanceSessionFromJson(const QJsonObject &object)
{
    return sessionFrom(JsonReader(object));
}

QJsonObject toJson(const PerformanceSessionSummary &summary)
{
    // The marker count is written even when it is 0, because summaryFrom requires the key. The
    // peaks and extremes are left out when the recording has no such reading.
    return JsonWriter()
        .set(QStringLiteral("id"), uuidText(summary.id))
        .set(QStringLiteral("title"), summary.title)
        .set(QStringLiteral("startedAt"), formatIsoDate(summary.startedAt))
        .setFinite(QStringLiteral("duration"), summary.duration)
        .setEnum(QStringLiteral("end"), summary.end, sessionEndReasonTable())
        .set(QStringLiteral("markers"), summary.markers)
        .setOptionalFinite(QStringLiteral("peakCPU"), summary.peakCPU)
        .setOptionalFinite(QStringLiteral("peakCPUCelsius"), summary.peakCPUCelsius)
        .setOptional(QStringLiteral("minSpeedLimit"), summary.minSpeedLimit)
        .setOptional(QStringLiteral("maxPressure"), summary.maxPressure)
        .object();
}

PerformanceSessionSummary performanceSessionSummaryFromJson(const QJsonObject &object)
{
    return summaryFrom(JsonReader(object));
}

QByteArray encodeSession(const PerformanceSession &session)
{
    return toCompactJson(toJson(session));
}

// Text that does not parse and a record with a missing key both end in an exception, so a returned
// session has passed every check in sessionFrom.
PerformanceSession decodeSession(const QByteArray &bytes)
{
    return performanceSessionFromJson(parseJsonObject(bytes, QStringLiteral("session")));
}

QByteArray encodeSessionIndex(const QList<PerformanceSessionSummary> &summaries)
{
    // The index has an array at its top where a session file has an object. An empty list gives
    // "[]", which decodeSessionIndex reads back as an empty list.
    QJsonArray array;
    for (const PerformanceSessionSummary &summary : summaries)
        array.append(toJson(summary));
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QList<PerformanceSessionSummary> decodeSessionIndex(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // fromJson reports a syntax error through this variable and does not throw. The test has to
    // come before the one for an array, since broken text yields a null document and would be
    // reported as having the wrong type. "index" serves as the path here, where no key exists yet.
    if (error.error != QJsonParseError::NoError)
        throw JsonDecodeError(QStringLiteral("index"), error.errorString());
    // Valid JSON such as {"a":1} gets this far. array() returns an empty array for it, so without
    // this test a wrong file would pass for an index with no recordings.
    if (!document.isArray())
        throw JsonDecodeError(QStringLiteral("index"), QStringLiteral("expected an array"));
    // Each entry goes through summaryFrom, and an exception from it is passed on to the caller, so
    // no shortened index is returned.
    return JsonReader::listOf(document.array(), QStringLiteral("index"), summaryFrom);
}

} // namespace corbelan

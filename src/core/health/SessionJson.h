#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>

namespace corbelan {

struct PerformanceSession;
struct PerformanceSessionSummary;
struct SessionContext;
struct SessionEvent;
struct SessionPoint;
struct SessionProcessFrame;

// JSON forms of the session records, the content of every session file, checkpoint and index.
// Points and frames use short keys ("t", "cpu", "mu" ...; "other", "rest" and "unmeasured"); the other records
// are keyed by field name. Absent optional fields are left out; on reading, missing and null are
// both absent. Dates are ISO 8601 UTC texts in whole seconds ("2025-03-01T09:15:00Z"); any other
// date form fails. UUIDs are written in upper case and read in either. Decoding throws
// JsonDecodeError naming the key path; encoding throws JsonEncodeError for a number that is not
// finite. Nothing is clamped or checked for plausibility, and "version" is read as any integer.

[[nodiscard]] QJsonObject toJson(const SessionContext &context);
[[nodiscard]] SessionContext sessionContextFromJson(const QJsonObject &object);
[[nodiscard]] QJsonObject toJson(const SessionPoint &point);
[[nodiscard]] SessionPoint sessionPointFromJson(const QJsonObject &object);
[[nodiscard]] QJsonObject toJson(const SessionProcessFrame &frame);
[[nodiscard]] SessionProcessFrame sessionProcessFrameFromJson(const QJsonObject &object);
[[nodiscard]] QJsonObject toJson(const SessionEvent &event);
[[nodiscard]] SessionEvent sessionEventFromJson(const QJsonObject &object);
[[nodiscard]] QJsonObject toJson(const PerformanceSession &session);
[[nodiscard]] PerformanceSession performanceSessionFromJson(const QJsonObject &object);
[[nodiscard]] QJsonObject toJson(const PerformanceSessionSummary &summary);
[[nodiscard]] PerformanceSessionSummary performanceSessionSummaryFromJson(const QJsonObject &object);

// Whole files, compact: one session object, or the index array of summaries.
[[nodiscard]] QByteArray encodeSession(const PerformanceSession &session);
[[nodiscard]] PerformanceSession decodeSession(const QByteArray &bytes);
[[nodiscard]] QByteArray encodeSessionIndex(const QList<PerformanceSessionSummary> &summaries);
[[nodiscard]] QList<PerformanceSessionSummary> decodeSessionIndex(const QByteArray &bytes);

} // namespace corbelan

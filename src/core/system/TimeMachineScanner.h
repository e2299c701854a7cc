#pragma once

#include "system/TimeMachineStatus.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace corbelan {

class ToolRunning;

// Something that reads Time Machine's state. Never fails.
class TimeMachineReading
{
public:
    virtual ~TimeMachineReading() = default;

    [[nodiscard]] virtual TimeMachineStatus read() const = 0;
};

// Why a file could not be read. `code` follows the platform's file-reading errors (257: no
// permission to read, 260: no such file, 256: any other failure); `underlyingCode` is the
// system's errno when there is one (13 permission denied, 1 operation not permitted).
struct FileReadFailure
{
    static constexpr int kNoPermission = 257;
    static constexpr int kNoSuchFile = 260;
    static constexpr int kOtherFailure = 256;

    int code = kOtherFailure;
    std::optional<int> underlyingCode;

    bool operator==(const FileReadFailure &) const = default;
};

using FileReadResult = std::variant<QByteArray, FileReadFailure>;

// Reads Time Machine's destinations, history, running backup and local snapshots through tmutil
// and the Time Machine preferences. Synchronous: three tool runs of up to 15 s each, so call it
// off the main thread.
class TimeMachineScanner final : public TimeMachineReading
{
public:
    using PreferencesReader = std::function<FileReadResult()>;
    using Clock = std::function<QDateTime()>;

    static const QString preferencesPath;

    // Without `preferences` the file at preferencesPath is read; without `now` the system clock
    // gives the time.
    explicit TimeMachineScanner(std::shared_ptr<const ToolRunning> runner, PreferencesReader preferences = {},
                                Clock now = {});

    [[nodiscard]] TimeMachineStatus read() const override;

    // The dates of tmutil's local-snapshot listing, in the listing's order; other lines, such as
    // its heading, are skipped. Dates are in this computer's time zone.
    [[nodiscard]] static QList<QDateTime> parseSnapshotDates(const QString &text);

    // Reads a whole file, reporting why it could not.
    [[nodiscard]] static FileReadResult readFile(const QString &path);

    std::shared_ptr<const ToolRunning> runner;
    PreferencesReader preferences;
    Clock now;
};

} // namespace corbelan

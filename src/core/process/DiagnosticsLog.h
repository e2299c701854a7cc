#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace corbelan {

class SerialQueue;

// The program's one text log: lines of "<UTC time> [<category>] <message>" with the home folder
// shown as "~". Records are formatted on the caller's thread and appended on the log's own
// queue, so record() never blocks and never fails visibly. Past 512 KiB the file is cut back to
// its newest 256 KiB, starting at a line. The file and its folder are owner-only.
class DiagnosticsLog final
{
public:
    static constexpr qint64 kTrimThreshold = 524288;
    static constexpr qint64 kTrimmedSize = 262144;
    static constexpr qint64 kReportBytes = 49152;

    // The process-wide instance; it has no file until use() is called.
    static DiagnosticsLog &shared();
    // "Logs/Tessary.log" in the data folder; computed only.
    [[nodiscard]] static QString defaultFile(bool development);

    explicit DiagnosticsLog(std::optional<QString> file = std::nullopt);
    ~DiagnosticsLog();
    DiagnosticsLog(const DiagnosticsLog &) = delete;
    DiagnosticsLog &operator=(const DiagnosticsLog &) = delete;

    // Switches the file. Records made before this call have been handled when it returns.
    void use(const std::optional<QString> &file);
    void record(const QString &category, const QString &message);
    // Records the last `lines` non-empty lines of a tool's output, indented under "Last output:".
    void recordOutput(const QString &category, const QString &output, int lines);
    // The last `maxBytes` bytes of the file, decoded leniently; empty when there is nothing.
    [[nodiscard]] QString recent(qint64 maxBytes) const;
    // The support report: a title, the header lines, and the recent activity.
    [[nodiscard]] QString report(const QStringList &header) const;

private:
    void append(const QByteArray &line);
    [[nodiscard]] QString recentOnQueue(qint64 maxBytes) const;

    std::optional<QString> m_file; // touched only on m_queue
    std::unique_ptr<SerialQueue> m_queue;
};

} // namespace corbelan

#include "DiagnosticsLog.h"

#include "foundation/AtomicFile.h"
#include "foundation/DataFolder.h"
#include "foundation/IsoDate.h"
#include "foundation/RegularFile.h"
#include "foundation/SerialQueue.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corbelan {
namespace {

bool createEmptyOwnerOnlyFile(const QString &path)
{
    // O_EXCL with mode 600: the file is never readable by others, even for a moment.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return errno == EEXIST;
    ::close(descriptor);
    return true;
}

// Appends to the log only if it is a regular file: a FIFO in its place would fill and then block
// the log's queue, and everyone waiting on it, for good.
void appendToRegularFile(const QString &path, const QByteArray &line, qint64 &end)
{
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return;
    struct stat attributes
    {
    };
    if (::fstat(descriptor, &attributes) == 0 && S_ISREG(attributes.st_mode)) {
        qsizetype written = 0;
        while (written < line.size()) {
            const ssize_t count =
                ::write(descriptor, line.constData() + written, static_cast<size_t>(line.size() - written));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                break;
            written += count;
        }
        end = ::lseek(descriptor, 0, SEEK_END);
    }
    ::close(descriptor);
}

void trim(const QString &path)
{
    // Only the part that is kept is read, however large the file has grown.
    const RegularFileContents contents = readRegularFileTail(path, DiagnosticsLog::kTrimmedSize, FinalLink::Refuse);
    if (!contents.isRead())
        return;
    QByteArray tail = contents.bytes;
    const qsizetype firstBreak = tail.indexOf('\n');
    if (firstBreak >= 0)
        tail.remove(0, firstBreak + 1);
    try {
        writeFileAtomically(path, tail, kOwnerReadWrite);
    } catch (const FileError &) {
        // The log must never fail its callers; the next append tries again.
    }
}

} // namespace

DiagnosticsLog &DiagnosticsLog::shared()
{
    static DiagnosticsLog instance;
    return instance;
}

QString DiagnosticsLog::defaultFile(bool development)
{
    return QDir(dataFolder(development)).filePath(QStringLiteral("Logs/Tessary.log"));
}

DiagnosticsLog::DiagnosticsLog(std::optional<QString> file)
    : m_file(std::move(file))
    , m_queue(std::make_unique<SerialQueue>(QStringLiteral("com.quenwick.Tessary.diagnostics")))
{
}

DiagnosticsLog::~DiagnosticsLog()
{
    // Drains queued appends before the members they use go away.
    m_queue.reset();
}

void DiagnosticsLog::use(const std::optional<QString> &file)
{
    m_queue->sync([this, file] {
        m_file = file;
        if (!file)
            return;
        // A trim killed half-way left its temporary file beside the log; one that cannot be
        // removed is tried again at the next use.
        removeLeftoversOf(*file);
    });
}

void DiagnosticsLog::record(const QString &category, const QString &message)
{
    QString masked = message;
    const QString home = QDir::homePath();
    if (!home.isEmpty() && home != QLatin1String("/"))
        masked.replace(home, QStringLiteral("~"));
    const QString line = formatIsoDate(QDateTime::currentDateTimeUtc()) + QStringLiteral(" [") + category
                         + QStringLiteral("] ") + masked + QLatin1Char('\n');
    m_queue->async([this, bytes = line.toUtf8()] { append(bytes); });
}

void DiagnosticsLog::recordOutput(const QString &category, const QString &output, int lines)
{
    Q_ASSERT_X(lines >= 0, "DiagnosticsLog::recordOutput", "negative line count");
    QString unified = output;
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList pieces = unified.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList kept = pieces.mid(std::max<qsizetype>(0, pieces.size() - lines));
    if (kept.isEmpty() || lines <= 0)
        return;
    record(category, QStringLiteral("Last output:\n    ") + kept.join(QStringLiteral("\n    ")));
}

void DiagnosticsLog::append(const QByteArray &line)
{
    if (!m_file)
        return;
    const QString path = *m_file;
    try {
        createOwnerOnlyFolder(QFileInfo(path).path());
    } catch (const FileError &) {
        return;
    }
    if (!createEmptyOwnerOnlyFile(path))
        return;
    qint64 end = 0;
    appendToRegularFile(path, line, end);
    if (end > kTrimThreshold)
        trim(path);
}

QString DiagnosticsLog::recentOnQueue(qint64 maxBytes) const
{
    if (!m_file || maxBytes <= 0)
        return {};
    // A FIFO in the log's place gives nothing at once rather than a wait for a writer.
    const RegularFileContents contents = readRegularFileTail(*m_file, maxBytes, FinalLink::Refuse);
    return contents.isRead() ? QString::fromUtf8(contents.bytes) : QString();
}

QString DiagnosticsLog::recent(qint64 maxBytes) const
{
    return m_queue->sync([this, maxBytes] { return recentOnQueue(maxBytes); });
}

QString DiagnosticsLog::report(const QStringList &header) const
{
    const QString activity = recent(kReportBytes);
    QStringList lines{QStringLiteral("Tessary diagnostics")};
    lines += header;
    lines << QString() << QStringLiteral("Recent activity:")
          << (activity.isEmpty() ? QStringLiteral("(nothing recorded yet)") : activity);
    return lines.join(QLatin1Char('\n'));
}

} // namespace corbelan

/*
 * Checks the log file that DiagnosticsLog keeps: the form of its lines, its file modes, its
 * trimming, and the report built from its end. Records are queued and written later, so the tests
 * call recent() or report() before they look at the file, as both wait for the queue. A fixture
 * gives each test its own temporary folder, in which the Logs folder does not exist at first.
 */
#include "process/DiagnosticsLog.h"

#include "foundation/DataFolder.h"

#include "core/KilledWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace corbelan {
namespace {

class DiagnosticsLogTest : public testing::Test
{
protected:
    QString logPath() const { return m_dir.filePath(QStringLiteral("Logs/Tessary.log")); }

    // A file that cannot be opened gives an empty string, so a log that was not yet created looks
    // like an empty one.
    QString contents() const
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The mask drops the file type but keeps the set-ID and sticky bits, so an unexpected special
    // bit would show up in the comparison too.
    mode_t modeOf(const QString &path) const
    {
        struct stat info
        {
        };
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        return info.st_mode & 07777;
    }

    QTemporaryDir m_dir;
};

TEST_F(DiagnosticsLogTest, LinesCarryTimeCategoryAndMaskedHome)
{
    DiagnosticsLog log(logPath());
    const QString home = QDir::homePath();
    // The home folder is put into the category as well, to show that masking applies to the
    // message and leaves the category as given.
    log.record(QStringLiteral("installer-usb") + home, QStringLiteral("copied %1/a to %1/b").arg(home));
    (void)log.recent(1); // waits for the queued append
    const QString text = contents();
    // The anchored pattern has to match the whole file, so it also proves that exactly one line
    // was written.
    static const QRegularExpression line(QRegularExpression::anchoredPattern(
        QStringLiteral("\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z \\[([^\\]]*)\\] (.*)\n")));
    const auto match = line.match(text);
    ASSERT_TRUE(match.hasMatch()) << qPrintable(text);
    EXPECT_EQ(match.captured(1), QStringLiteral("installer-usb") + home);
    EXPECT_EQ(match.captured(2), QStringLiteral("copied ~/a to ~/b"));
    EXPECT_EQ(modeOf(logPath()), 0600u);
    EXPECT_EQ(modeOf(m_dir.filePath(QStringLiteral("Logs"))), 0700u);
}

TEST_F(DiagnosticsLogTest, RecordsBeforeUseAreDropped)
{
    // Without a file the record is dropped, not held back until use() names one.
    DiagnosticsLog log;
    log.record(QStringLiteral("health"), QStringLiteral("early"));
    log.use(logPath());
    log.record(QStringLiteral("health"), QStringLiteral("late"));
    (void)log.recent(1);
    EXPECT_FALSE(contents().contains(QStringLiteral("early")));
    EXPECT_TRUE(contents().contains(QStringLiteral("late")));
}

TEST_F(DiagnosticsLogTest, TrimKeepsNewestWholeLinesAndTheMode)
{
    DiagnosticsLog log(logPath());
    const QString filler(200, QLatin1Char('x'));
    // The number is padded to five digits, so the lines have equal length and the sizes below can
    // be worked out from the first one.
    const auto message = [&filler](int i) {
        return QStringLiteral("%1 %2").arg(i, 5, 10, QLatin1Char('0')).arg(filler);
    };
    log.record(QStringLiteral("apple-download"), message(0));
    (void)log.recent(1);
    const qint64 lineLength = QFileInfo(logPath()).size();
    // The append that takes the file past 512 KiB is the last one.
    const int lines = static_cast<int>(524288 / lineLength) + 1;
    for (int i = 1; i < lines; ++i)
        log.record(QStringLiteral("apple-download"), message(i));
    (void)log.recent(1);

    QFile file(logPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_LE(bytes.size(), 262144);
    // The trimmed file must fill its 256 KiB up to less than one line. With 245 bytes a line, 1069
    // lines or 261905 bytes remain.
    EXPECT_GT(bytes.size(), 262144 - lineLength);
    EXPECT_EQ(bytes.size() % lineLength, 0) << "a line was cut";
    // A line begins with the year, so this start shows that the first kept line is whole.
    EXPECT_TRUE(bytes.startsWith("20")) << bytes.left(40).constData();
    EXPECT_TRUE(bytes.endsWith(QStringLiteral("] %1\n").arg(message(lines - 1)).toUtf8()));
    EXPECT_EQ(modeOf(logPath()), 0600u);
}

TEST_F(DiagnosticsLogTest, RecordOutputKeepsTheLastNonEmptyLines)
{
    DiagnosticsLog log(logPath());
    // Output made of line breaks alone leaves no lines to keep, and then even the heading is not
    // written.
    log.recordOutput(QStringLiteral("oclp-download"), QStringLiteral("\n\r\r\n\n"), 40);
    (void)log.recent(1);
    EXPECT_TRUE(contents().isEmpty());

    QStringList lines;
    for (int i = 1; i <= 100; ++i)
        lines << QStringLiteral("line %1").arg(i);
    lines << QStringLiteral("   ");
    log.recordOutput(QStringLiteral("oclp-download"), lines.join(QStringLiteral("\r\n")), 40);
    (void)log.recent(1);
    const QString text = contents();
    EXPECT_TRUE(text.contains(QStringLiteral("] Last output:\n    line 62\n    line 63\n")))
        << qPrintable(text.left(200));
    EXPECT_FALSE(text.contains(QStringLiteral("line 61\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("    line 100\n       \n")));
}

TEST_F(DiagnosticsLogTest, ReportWithoutAFileSaysNothingRecorded)
{
    DiagnosticsLog log;
    EXPECT_EQ(log.report({QStringLiteral("Tessary 1.0"), QStringLiteral("macOS 14.5")}),
              QStringLiteral("Tessary diagnostics\nTessary 1.0\nmacOS 14.5\n\nRecent activity:\n"
                             "(nothing recorded yet)"));
}

TEST_F(DiagnosticsLogTest, ReportHoldsOnlyTheLastBytesOfALongLog)
{
    DiagnosticsLog log(logPath());
    // The entries come to more than 80000 bytes, above what the report takes but below the size at
    // which the log is trimmed.
    for (int i = 0; i < 400; ++i)
        log.record(QStringLiteral("health"), QStringLiteral("entry %1 %2").arg(i).arg(QString(200, QLatin1Char('y'))));
    const QString report = log.report({});
    const QString prefix = QStringLiteral("Tessary diagnostics\n\nRecent activity:\n");
    ASSERT_TRUE(report.startsWith(prefix));
    const QString activity = report.mid(prefix.size());
    // The report cuts at an exact byte count and may begin in the middle of a line, unlike the
    // trim. The text is plain ASCII, so bytes and characters count the same.
    EXPECT_EQ(activity.toUtf8().size(), 49152);
    EXPECT_EQ(activity, contents().right(49152));
}

// A FIFO in the log's place once hung the log's queue, and the report waiting on it, for good.
TEST_F(DiagnosticsLogTest, FifoInTheLogsPlaceIsNeitherWrittenNorRead)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(logPath()).path()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(logPath()).constData(), 0600), 0);
    DiagnosticsLog log(logPath());
    // The messages alone make 200000 bytes, more than a Linux pipe holds by default, so a writer
    // that did open the FIFO could not finish unnoticed.
    for (int i = 0; i < 2000; ++i)
        log.record(QStringLiteral("scan"), QString(100, QLatin1Char('x')));
    EXPECT_EQ(log.recent(4096), QString());
    EXPECT_FALSE(QFileInfo(logPath()).isFile());
}

TEST_F(DiagnosticsLogTest, UsingAFileRemovesTheTemporaryFileOfAKilledTrim)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(logPath()).path()));
    // The test depends on a leftover from the killed write, so an empty result here would make the
    // later check meaningless.
    ASSERT_FALSE(killDuringAtomicWrite(logPath(), QByteArray("kept lines\n")).isEmpty());
    DiagnosticsLog log;
    log.use(logPath());
    log.record(QStringLiteral("scan"), QStringLiteral("started"));
    EXPECT_TRUE(log.recent(4096).endsWith(QStringLiteral("[scan] started\n")));
    // Hidden files are listed too, so a leftover whose name begins with a dot would also be found.
    EXPECT_EQ(QDir(QFileInfo(logPath()).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Tessary.log")});
}

TEST(DiagnosticsLogFile, LiesInTheDataFolder)
{
    EXPECT_EQ(DiagnosticsLog::defaultFile(false), dataFolder(false) + QStringLiteral("/Logs/Tessary.log"));
}

} // namespace
} // namespace corbelan

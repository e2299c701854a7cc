#include "compat/plan/PhonePlanWriter.h"

#include "compat/plan/PlanExportError.h"
#include "foundation/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

#include <csignal>
#include <sys/types.h>

namespace corbelan {
namespace {

const char *const kLoopDestination = "TESSARY_PHONE_PLAN_LOOP_DESTINATION";
constexpr int kKillRounds = 5;

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
    return file.readAll();
}

void expectInvalidDocument(const QString &html, const QUrl &destination)
{
    try {
        PhonePlanWriter::write(html, destination);
        ADD_FAILURE() << "written to " << destination.toString().toStdString();
    } catch (const PlanExportError &error) {
        EXPECT_EQ(error, PlanExportError::invalidDocument());
        EXPECT_STREQ(error.what(), "The phone plan could not be created. Your saved preparation "
                                   "has not been changed.");
    }
}

// A plan of `bytes` UTF-8 bytes whose content depends on `variant`.
QString planText(qsizetype bytes, int variant)
{
    const QString head = QStringLiteral("<html><body><p>Plan %1</p>").arg(variant);
    const QString tail = QStringLiteral("</body></html>");
    return head + QString(bytes - head.size() - tail.size(), QLatin1Char('a' + variant)) + tail;
}

class PhonePlanWriterTest : public ::testing::Test
{
protected:
    QUrl destination(const QString &name = QStringLiteral("plan.html")) const
    {
        return QUrl::fromLocalFile(m_folder.filePath(name));
    }

    QTemporaryDir m_folder;
};

TEST_F(PhonePlanWriterTest, WritesUpTo2MiBOfUtf8)
{
    const QString largest = planText(PhonePlanWriter::kMaximumBytes, 0);
    ASSERT_EQ(largest.toUtf8().size(), 2097152);
    PhonePlanWriter::write(largest, destination());
    EXPECT_EQ(contentsOf(destination().toLocalFile()), largest.toUtf8());

    // One byte more fails and leaves the earlier plan in place.
    expectInvalidDocument(planText(PhonePlanWriter::kMaximumBytes + 1, 1), destination());
    EXPECT_EQ(contentsOf(destination().toLocalFile()), largest.toUtf8());

    // Counted in bytes: a million three-byte characters are over the limit.
    expectInvalidDocument(QString(1000000, QChar(u'€')), destination(QStringLiteral("wide.html")));
    expectInvalidDocument(QString(), destination(QStringLiteral("empty.html")));
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("plan.html")});
}

TEST_F(PhonePlanWriterTest, ReplacesAnEarlierPlan)
{
    PhonePlanWriter::write(QStringLiteral("<p>first</p>"), destination());
    PhonePlanWriter::write(QStringLiteral("<p>Zweite Fassung · ünd</p>"), destination());
    EXPECT_EQ(contentsOf(destination().toLocalFile()), QStringLiteral("<p>Zweite Fassung · ünd</p>").toUtf8());
}

TEST_F(PhonePlanWriterTest, OnlyAbsoluteLocalFileDestinations)
{
    const QString html = QStringLiteral("<p>plan</p>");
    expectInvalidDocument(html, QUrl(QStringLiteral("http://example.com/plan.html")));
    expectInvalidDocument(html, QUrl(QStringLiteral("https://example.com/plan.html")));
    expectInvalidDocument(html, QUrl(QStringLiteral("plan.html")));
    expectInvalidDocument(html, QUrl::fromLocalFile(QStringLiteral("plan.html")));
    expectInvalidDocument(html, QUrl());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("plan.html")));
}

TEST_F(PhonePlanWriterTest, MissingFolderGivesTheFileSystemsError)
{
    const QUrl missing = destination(QStringLiteral("missing/plan.html"));
    EXPECT_THROW(PhonePlanWriter::write(QStringLiteral("<p>plan</p>"), missing), FileError);
    EXPECT_FALSE(QFileInfo::exists(m_folder.filePath(QStringLiteral("missing"))));
}

// A writer killed with SIGKILL leaves either no file or one complete plan, never part of one.
// The child is this test program in the helper mode below, writing two large plans in turn and
// announcing each write; it is killed as soon as a given write has begun.
TEST_F(PhonePlanWriterTest, KilledWriterLeavesACompletePlanOrNone)
{
    const QByteArray plans[2] = {planText(PhonePlanWriter::kMaximumBytes, 0).toUtf8(),
                                 planText(PhonePlanWriter::kMaximumBytes, 1).toUtf8()};
    for (int round = 0; round < kKillRounds; ++round) {
        const QString path = m_folder.filePath(QStringLiteral("round-%1/plan.html").arg(round));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kLoopDestination), path);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=PhonePlanWriterChild.DISABLED_WritesUntilKilled"),
                     QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(child.waitForStarted());

        // The first round may end before any write is complete; later ones kill the second or
        // third write, at whatever point of it the signal lands.
        const int killedWrite = round == 0 ? 0 : 1 + round % 2;
        const QByteArray announcement = QStringLiteral("writing %1\n").arg(killedWrite).toUtf8();
        bool announced = false;
        while (!announced && child.waitForReadyRead(60000)) {
            while (child.canReadLine()) {
                if (child.readLine() == announcement) {
                    announced = true;
                    break;
                }
            }
        }
        ASSERT_TRUE(announced) << "round " << round << ": " << child.readAllStandardError().toStdString();
        ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), SIGKILL), 0);
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

        if (killedWrite == 0 && !QFileInfo::exists(path))
            continue;
        // Every earlier write completed before this one was announced.
        ASSERT_TRUE(QFileInfo::exists(path)) << "round " << round;
        const QByteArray written = contentsOf(path);
        EXPECT_TRUE(written == plans[0] || written == plans[1])
            << "round " << round << ": " << written.size() << " bytes";
    }
}

// Helper mode for the test above; it does nothing unless that test starts it.
TEST(PhonePlanWriterChild, DISABLED_WritesUntilKilled)
{
    const QString path = qEnvironmentVariable(kLoopDestination);
    if (path.isEmpty())
        GTEST_SKIP() << "started only by KilledWriterLeavesACompletePlanOrNone";
    const QString plans[2] = {planText(PhonePlanWriter::kMaximumBytes, 0), planText(PhonePlanWriter::kMaximumBytes, 1)};
    // Bounded, so that a child whose parent went away ends by itself.
    for (int write = 0; write < 100000; ++write) {
        std::printf("writing %d\n", write);
        std::fflush(stdout);
        PhonePlanWriter::write(plans[write % 2], QUrl::fromLocalFile(path));
    }
}

} // namespace
} // namespace corbelan

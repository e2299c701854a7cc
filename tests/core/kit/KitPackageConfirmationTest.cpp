// The kit job's first hash of the saved package, which confirms it before anything is written:
// it hears a cancel between pieces, reads no more than one byte past the package's confirmed size
// and never waits on what was put at the package's path. Counted in pieces and bytes read by the
// job's thread, and for a FIFO with a hang deadline, never against the clock.

#include "KitFixtures.h"
#include "kit/CopyfileKitCopier.h"
#include "kit/KitCopyError.h"
#include "kit/OfflineKit.h"
#include "kit/OfflineKitError.h"
#include "kit/RecoveryKitOperation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace corbelan {
namespace {

using Kind = RecoveryKitFailure::Kind;

const QDateTime kNow(QDate(2026, 3, 7), QTime(12, 0), Qt::LocalTime);
const QString kPackageChanged = QStringLiteral("The saved OpenCore Legacy Patcher package changed since Tessary "
                                               "verified it, so it wasn’t copied. Download it again.");
// The pieces the hash reads.
constexpr qint64 kPiece = qint64{1} << 20;

// Bytes the calling thread has read through read(2) and its kind since it started.
qint64 bytesReadByThisThread()
{
    QFile io(QStringLiteral("/proc/thread-self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

class KitPackageConfirmationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_context = kittest::makeContext();
        QDir().mkpath(kits());
    }

    void savePackage(qsizetype size)
    {
        m_package = kittest::makePackage(m_root.filePath(QStringLiteral("saved/OpenCore-Patcher.pkg")), size);
        m_context.offer = m_package.offer;
        m_context.patcher = m_package.record;
    }

    [[nodiscard]] QString kits() const { return m_root.filePath(QStringLiteral("Kits")); }
    [[nodiscard]] QStringList kitFolders() const
    {
        return QDir(kits()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    RecoveryKitFailure runJob(RecoveryKitOperation::Probes probes, RecoveryKitOperation **running = nullptr)
    {
        RecoveryKitOperation operation(m_context, RecoveryKitOperation::FolderDestination{kits()},
                                       RecoveryToolsVolumeInspector(nullptr, QString()),
                                       std::make_shared<CopyfileKitCopier>(), kNow, std::move(probes));
        if (running)
            *running = &operation;
        const RecoveryKitOperation::Result result = operation.run({});
        EXPECT_TRUE(std::holds_alternative<RecoveryKitFailure>(result));
        return std::holds_alternative<RecoveryKitFailure>(result) ? std::get<RecoveryKitFailure>(result)
                                                                  : RecoveryKitFailure{};
    }

    QTemporaryDir m_root{kittest::memoryTemplate()};
    kittest::SavedPackage m_package;
    OfflineKit::Context m_context;
};

std::optional<qint64> plentyOfSpace(const QString &)
{
    return qint64{50'000'000'000};
}

// Cancelled once the destination was confirmed, as the job goes on to hash a 16 MiB package: it
// ends with nothing made and reads none of the package after the cancel.
TEST_F(KitPackageConfirmationTest, ACancelAsTheFirstHashBeginsEndsItBeforeItsNextPiece)
{
    savePackage(16 * kPiece);
    RecoveryKitOperation *operation = nullptr;
    int identityReads = 0;
    qint64 readAtCancel = -1;
    const RecoveryKitFailure failure = runJob({.volumeIdentity =
                                                   [&](const QString &) {
                                                       // The second reading is the last check of the destination before
                                                       // the writer starts.
                                                       if (++identityReads == 2) {
                                                           readAtCancel = bytesReadByThisThread();
                                                           operation->cancel();
                                                       }
                                                       return std::optional<QString>(QStringLiteral("VOL"));
                                                   },
                                               .freeSpace = plentyOfSpace,
                                               .clock = {},
                                               .verifyFolder = {}},
                                              &operation);
    const qint64 readAfterCancel = bytesReadByThisThread() - readAtCancel;
    ASSERT_GE(readAtCancel, 0);
    EXPECT_EQ(failure.kind, Kind::Cancelled);
    EXPECT_EQ(failure.message, QStringLiteral("Cancelled before anything was copied."));
    EXPECT_EQ(kitFolders(), QStringList());
    EXPECT_LT(readAfterCancel, kPiece);
}

struct FirstHashCase
{
    const char *name;
    bool cancelAtThirdPiece; // else the package grows by a piece before each piece is read
};

void PrintTo(const FirstHashCase &entry, std::ostream *out)
{
    *out << entry.name;
}

class KitFirstHashTest : public KitPackageConfirmationTest, public ::testing::WithParamInterface<FirstHashCase>
{
};

// The writer asks for a cancel before each piece: it stops at the first that answers true, and a
// package growing as it is hashed is refused once one byte past its confirmed size was read.
TEST_P(KitFirstHashTest, ReadsNoPieceItDoesNotNeed)
{
    const qsizetype size = 3 * kPiece + 5;
    savePackage(size);
    int pieces = 0;
    const auto beforePiece = [&] {
        ++pieces;
        if (GetParam().cancelAtThirdPiece)
            return pieces >= 3;
        // Stops growing after 64 pieces, so a reader that follows the growth ends too.
        if (pieces <= 64) {
            QFile package(m_package.record.path);
            EXPECT_TRUE(package.open(QIODevice::Append));
            EXPECT_EQ(package.write(QByteArray(kPiece, 'g')), kPiece);
        }
        return false;
    };
    try {
        (void)OfflineKit::write(
            m_context, kits(), kNow, CopyfileKitCopier(), [] { return true; },
            [](const KitWriteProgress &) { return true; }, beforePiece);
        ADD_FAILURE() << "written";
    } catch (const KitCopyError &error) {
        EXPECT_TRUE(GetParam().cancelAtThirdPiece);
        EXPECT_EQ(error, KitCopyError::cancelledByPerson());
    } catch (const OfflineKitError &error) {
        EXPECT_FALSE(GetParam().cancelAtThirdPiece);
        EXPECT_EQ(error.message(), kPackageChanged);
    }
    EXPECT_EQ(kitFolders(), QStringList());
    // Three whole pieces, then the six bytes up to one past the size.
    EXPECT_EQ(pieces, GetParam().cancelAtThirdPiece ? 3 : 4);
}

INSTANTIATE_TEST_SUITE_P(Pieces, KitFirstHashTest,
                         ::testing::Values(FirstHashCase{"cancelled_at_the_third_piece", true},
                                           FirstHashCase{"growing_while_hashed", false}),
                         [](const ::testing::TestParamInfo<FirstHashCase> &entry) {
                             return std::string(entry.param.name);
                         });

// A FIFO put at the package's path after the space was planned: opening it for reading would wait
// for a writer for ever, the cancel included. The job runs on a thread of its own with a deadline;
// past it the test opens the FIFO for writing, so a job stuck in open() ends and the test with it.
TEST_F(KitPackageConfirmationTest, AFifoAtThePackagePathIsRefusedWithoutWaiting)
{
    savePackage(kPiece);
    const QByteArray path = QFile::encodeName(m_package.record.path);
    std::future<RecoveryKitFailure> job = std::async(std::launch::async, [&] {
        return runJob({.volumeIdentity = {},
                       .freeSpace =
                           [&](const QString &) {
                               EXPECT_EQ(::unlink(path.constData()), 0);
                               EXPECT_EQ(::mkfifo(path.constData(), 0600), 0);
                               return plentyOfSpace(QString());
                           },
                       .clock = {},
                       .verifyFolder = {}});
    });
    if (job.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "the job waited on the FIFO";
        const int writer = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
    }
    const RecoveryKitFailure failure = job.get();
    EXPECT_EQ(failure.kind, Kind::SourceChanged);
    EXPECT_EQ(failure.message, kPackageChanged);
    EXPECT_EQ(kitFolders(), QStringList());
}

} // namespace
} // namespace corbelan

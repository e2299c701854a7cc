// Screens take a snapshot of the models on every redraw; a snapshot reads published state and
// never a file. Counted here by the kernel itself: inotify reports every open in the data folder.

#include "app/LayoutChecks.h"
#include "app/models/ModelTesting.h"
#include "app/models/PreflightTesting.h"
#include "app/views/ProgramTesting.h"

#include "media/PatcherDownloadOffer.h"
#include "media/PatcherDownloadRegistry.h"
#include "models/NavigationState.h"
#include "models/PreflightModel.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"
#include "views/common/ScreenBinding.h"
#include "views/preparation/PreparationPane.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <array>

#include <sys/inotify.h>
#include <unistd.h>

namespace corbelan::testing {
namespace {

// The opens of the files directly in `folder` since the last call, by file name.
class FileOpens final
{
public:
    // A watch on a folder reports its direct entries, not files in subfolders. IN_NONBLOCK is what
    // lets take() end: without it, the read after the last event would block the test.
    explicit FileOpens(const QString &folder)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN);
    }
    ~FileOpens()
    {
        // Closing the descriptor also drops the watch added to it.
        if (m_fd >= 0)
            close(m_fd);
    }
    // The destructor closes m_fd, so a copy would close the same descriptor twice.
    FileOpens(const FileOpens &) = delete;
    FileOpens &operator=(const FileOpens &) = delete;

    [[nodiscard]] bool watching() const { return m_fd >= 0; }

    // Drains the kernel's queue, so an open that was returned once is not returned again. Inotify
    // may merge identical neighbouring events, so the list tells which files were opened but is no
    // exact count.
    [[nodiscard]] QStringList take() const
    {
        QStringList names;
        // Aligned for the cast below. The kernel hands over whole events, and the longest, a
        // 16-byte header with a 255-byte name padded to 256, takes 272 bytes, so several fit in
        // one read.
        alignas(inotify_event) std::array<char, 4096> buffer{};
        for (;;) {
            const ssize_t length = read(m_fd, buffer.data(), buffer.size());
            // An empty queue gives -1 on this non-blocking descriptor, which is the normal way out
            // of the loop.
            if (length <= 0)
                return names;
            for (ssize_t offset = 0; offset < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer.data() + offset);
                // An event about the folder itself, such as opening it to list it, carries no name
                // and is left out.
                if (event->len > 0)
                    names << QFile::decodeName(event->name);
                // len includes the padding after the name. "Downloads.json" has 14 characters and
                // a closing zero, padded to 16, so with the 16-byte header the next event starts
                // 32 bytes on.
                offset += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
    }

private:
    int m_fd;
};

// An official-looking package offer whose transfer the test plays itself.
PatcherDownloadOffer packageOffer()
{
    // The size is the total that the test's progress steps report, and the signer team is the one
    // the fixture signature check is built with, so change them together. The digest repeats "ab"
    // to reach the 64 hex digits of a SHA-256.
    PatcherDownloadOffer offer;
    offer.version = QStringLiteral("2.4.1");
    offer.channel = QStringLiteral("stable");
    offer.fileName = QStringLiteral("OpenCore-Patcher.pkg");
    offer.url = QStringLiteral("https://github.com/dortania/OpenCore-Legacy-Patcher/releases/download/2.4.1/"
                               "OpenCore-Patcher.pkg");
    offer.size = 100'000'000;
    offer.sha256 = QStringLiteral("ab").repeated(32);
    offer.signerTeam = QStringLiteral("S74BDJXQMD");
    offer.allowedHosts = {QStringLiteral("github.com"), QStringLiteral("objects.githubusercontent.com")};
    return offer;
}

struct Screen
{
    const char *name;
    AppSection section;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Screen.
// Without it a failure would show the parameter as raw bytes.
void PrintTo(const Screen &screen, std::ostream *out)
{
    *out << screen.name;
}

class SnapshotsOpenNoFile : public ::testing::TestWithParam<Screen>
{
};

// A hundred steps of a package download redraw the screen; the registry of saved packages and
// every other file of the data folder stay closed.
TEST_P(SnapshotsOpenNoFile, AHundredStepsOfADownload)
{
    const Screen &screen = GetParam();
    const auto transport = std::make_shared<ScriptedTransport>();
    // Declared before the program, whose save-file callback keeps a reference to it. It is a
    // different folder from the watched one, so a package saved here does not count as an open.
    QTemporaryDir downloads;
    ProgramUnderTest program(
        [transport, &downloads](PreflightServices &services) {
            services.makeDownloader = [transport](const PatcherDownloadRegistry &registry, DispatchQueue callbacks) {
                // The test holds the same transport and sends the progress through it. Jobs run at
                // once on the calling thread.
                return PatcherDownloader::create({transport, registry,
                                                  std::make_shared<FixtureSignatureChecking>(
                                                      FixtureSignatureChecking::signedBy(QStringLiteral("S74BDJXQMD"))),
                                                  [](const QString &) { return std::optional<qint64>(); },
                                                  [](std::function<void()> job) { job(); }, std::move(callbacks)});
            };
            services.chooseSaveFile = [&downloads](const SaveFileRequest &request) {
                return std::optional<QString>(downloads.filePath(request.proposedName));
            };
        },
        [](AppModelServices &services) {
            // A Mac whose plan offers a reviewed package, which every screen looks up.
            auto hardware = std::make_shared<FixtureHardware>();
            hardware->setProfile(macProfile("Patched1,1", "12.7"));
            services.hardware = hardware;
            services.makeEngine = [] { return std::make_unique<CompatibilityService>(engineFolder("planner")); };
        });
    // A package saved before: the registry has something to read.
    PatcherDownloadRecord earlier;
    earlier.version = QStringLiteral("2.0.2");
    earlier.channel = QStringLiteral("stable");
    earlier.path = downloads.filePath(QStringLiteral("OpenCore-Patcher-2.0.2.pkg"));
    earlier.sha256 = QStringLiteral("0a1b");
    earlier.size = 1024;
    earlier.sourceURL = QStringLiteral("https://example.org/2.0.2.pkg");
    earlier.verifiedAt = QDateTime(QDate(2026, 4, 1), QTime(9, 0), Qt::UTC);
    // Adding the record touches the registry file itself, so it has to happen before the watch
    // begins.
    PatcherDownloadRegistry(program.files.filePath(QStringLiteral("Downloads.json"))).add(earlier);
    program.app.delegate.mainWindow()->showWindow();
    program.model().setSection(screen.section);
    if (screen.section == AppSection::Preparation)
        program.model().navigation().setPreparationArea(PreparationArea::Recovery);
    QWidget *window = program.app.delegate.mainWindow()->window();
    window->resize(1100, 900);
    layOut(*window);
    program.settle();

    // Created only after the window was laid out and settled, so that whatever start-up and the
    // first drawing read is not counted.
    const FileOpens opens(program.files.path());
    ASSERT_TRUE(opens.watching());
    program.preflight().startDownload(packageOffer());
    // The loop below uses the first entry of starts, which must exist.
    ASSERT_EQ(transport->starts.size(), 1) << "the download did not start";
    // Files opened by starting the download are not the subject here: they are allowed to settle,
    // and the take() that follows throws them away.
    program.settle();
    (void)opens.take();
    auto *pane = window->findChild<PreparationPane *>();
    // Without a pane in the window the 0 is never compared, as the check at the end is skipped
    // too.
    const int before = pane ? pane->binding().drawCount() : 0;
    for (int step = 1; step <= 100; ++step) {
        // Step 1 reports 1,000,000 of 100,000,000 bytes and step 100 reports them all. The
        // transfer is never reported as finished, so the download should still be running after
        // the loop.
        transport->starts.front().progress(step * 1'000'000, 100'000'000);
        ProgramUnderTest::turn();
    }
    ProgramUnderTest::turn();
    const QStringList opened = opens.take();
    EXPECT_TRUE(opened.isEmpty()) << screen.name << ": " << opened.size() << " opens, the first of "
                                  << opened.value(0).toStdString();
    // Guards against an empty result for the wrong reason: a download that had stopped early would
    // also open no file.
    EXPECT_TRUE(program.preflight().isDownloading());
    if (pane) {
        // The pane took a snapshot at each step and drew none: steps of progress draw no page.
        EXPECT_EQ(pane->binding().drawCount(), before) << "the pane was drawn again for steps of progress";
    }
}

INSTANTIATE_TEST_SUITE_P(FiveScreens, SnapshotsOpenNoFile,
                         ::testing::Values(Screen{"preparation and its recovery panel", AppSection::Preparation},
                                           Screen{"overview", AppSection::Overview},
                                           Screen{"downloads", AppSection::Downloads},
                                           Screen{"installer USB", AppSection::InstallerUSB}),
                         [](const ::testing::TestParamInfo<Screen> &param) {
                             // Test names may not contain spaces, so each run of other characters
                             // than letters becomes one underscore: "installer USB" gives
                             // "installer_USB". Names that differ only in digits or punctuation
                             // would collide.
                             QString name = QString::fromLatin1(param.param.name);
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z]+")), QStringLiteral("_"));
                             return name.toStdString();
                         });

} // namespace
} // namespace corbelan::testing

// Drives the whole program, built as main() builds it, for a long session and prints its resident
// memory each minute: the Health dashboard live, a recording started and stopped every three
// minutes, every section and Health tab visited each minute, the window resized each minute and
// the appearance switched every two. At the end it prints the curve and the growth after the
// fifth minute.
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise (for Xvfb: QT_QPA_PLATFORM=xcb). The data
// and settings folders are a temporary folder, so the user's own stay untouched.
// Usage: app_soak_bench [minutes=30]
#include "health/PerformanceSession.h"
#include "models/AppModel.h"
#include "models/AppSection.h"
#include "models/HealthModel.h"
#include "models/HealthTab.h"
#include "models/Preferences.h"
#include "shell/AppDelegate.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"
#include "system/CoreResourceBundle.h"

#include "support/BenchReport.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <vector>

using namespace corbelan;

namespace {

constexpr int kStepMilliseconds = 5000;
constexpr int kStepsPerMinute = 60000 / kStepMilliseconds;

// Resident memory of this process in MiB, from /proc/self/statm.
double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const double pages = statm.readAll().split(' ').value(1).toDouble();
    return pages * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Bytes the allocator's main arena has handed out and not had back, large mapped blocks
// included, in MiB. Other threads' arenas are not counted.
double heapInUseMiB()
{
    const struct mallinfo2 info = ::mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// One step of the session, every five seconds: the section and tab shown, the recording, the
// appearance and the window size, all as a user would change them.
class Session
{
public:
    Session(AppDelegate &delegate, int minutes)
        : m_delegate(delegate)
        , m_minutes(minutes)
    {
    }

    void step()
    {
        AppModel &model = *m_delegate.model();
        const int minute = m_step / kStepsPerMinute;
        const int inMinute = m_step % kStepsPerMinute;
        // Most of each minute on the live dashboard; the rest visits every other section and tab.
        const QList<AppSection> sections = allAppSections();
        if (inMinute < 5) {
            model.setSection(AppSection::Health);
            if (HealthModel *health = model.health())
                health->setTab(HealthTab::Vitals);
        } else if (inMinute < 5 + sections.size()) {
            model.setSection(sections.at(inMinute - 5));
        } else if (HealthModel *health = model.health()) {
            model.setSection(AppSection::Health);
            health->setTab(inMinute % 2 == 0 ? HealthTab::Workbench : HealthTab::Startup);
        }
        if (inMinute == 0)
            everyMinute(model, minute);
        ++m_step;
    }

    [[nodiscard]] bool finished() const { return m_step >= m_minutes * kStepsPerMinute; }
    [[nodiscard]] int recordings() const { return m_recordings; }

private:
    void everyMinute(AppModel &model, int minute)
    {
        HealthModel *health = model.health();
        if (health && minute % 3 == 0 && !health->isRecording()) {
            health->startRecording();
            ++m_recordings;
        } else if (health && minute % 3 == 2 && health->isRecording()) {
            health->stopRecording(PerformanceSession::EndReason::Stopped);
        }
        if (minute % 2 == 1)
            m_delegate.preferences().setAppearance(
                m_delegate.preferences().appearance() == Preferences::Appearance::Dark ? Preferences::Appearance::Light
                                                                                       : Preferences::Appearance::Dark);
        QWidget *window = m_delegate.mainWindow()->window();
        window->resize(minute % 2 == 0 ? QSize(1280, 820) : QSize(980, 700));
    }

    AppDelegate &m_delegate;
    int m_minutes = 0;
    int m_step = 0;
    int m_recordings = 0;
};

} // namespace

int main(int argc, char **argv)
{
    const int minutes = argc > 1 ? std::atoi(argv[1]) : 30;
    if (minutes < 1) {
        std::fprintf(stderr, "usage: %s [minutes>=1]\n", argv[0]);
        return 2;
    }
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Corbelan"));
    QApplication::setApplicationName(QStringLiteral("Tessary"));
    QApplication::setQuitOnLastWindowClosed(false);
    // The build lays the bundle out in build/bin; this program lives in build/bench.
    CoreResourceBundle::setSearchRoots({QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")});
    AppDelegate delegate(
        Preferences::makeDefault(), [] { return AppModelServices::system(); }, [] { QCoreApplication::quit(); });
    delegate.applicationDidFinishLaunching();

    Session session(delegate, minutes);
    std::vector<double> curve;
    const auto sample = [&] {
        curve.push_back(residentMiB());
        std::printf("minute %2zu  RSS %6.1f MiB  heap in use %6.1f MiB  load %s\n", curve.size() - 1, curve.back(),
                    heapInUseMiB(), qPrintable(bench::loadAverage()));
        std::fflush(stdout);
    };
    sample();
    QTimer steps;
    steps.setInterval(kStepMilliseconds);
    int step = 0;
    QObject::connect(&steps, &QTimer::timeout, &application, [&] {
        ++step;
        if (step % kStepsPerMinute == 0)
            sample();
        if (session.finished()) {
            steps.stop();
            QCoreApplication::quit();
            return;
        }
        session.step();
    });
    session.step();
    steps.start();
    QApplication::exec();

    std::printf("curve (MiB, one a minute):");
    for (const double value : curve)
        std::printf(" %.1f", value);
    std::printf("\n%d recordings started\n", session.recordings());
    if (curve.size() > 6) {
        const double growth = curve.back() - curve[5];
        std::printf("growth after minute 5: %+.1f MiB over %zu minutes (%.2f MiB a minute), load %s\n", growth,
                    curve.size() - 6, growth / double(curve.size() - 6), qPrintable(bench::loadAverage()));
    }
    // The quit rules ask about a running recording; it is stopped here, so they end at once.
    if (HealthModel *health = delegate.model()->existingHealth(); health && health->isRecording())
        health->stopRecording(PerformanceSession::EndReason::Stopped);
    return 0;
}

// Names the user typed or a drive gave are shown as they are, never read as markup: a label
// that auto-detects rich text would render this one's image (a local file) and bold text.

#include "app/models/ModelTesting.h"
#include "app/views/ProgramTesting.h"
#include "app/views/health/HealthModelHarness.h"
#include "app/views/usb/UsbTesting.h"
#include "core/WaitDeadline.h"
#include "design/NativeButton.h"
#include "design/QuietButton.h"
#include "health/VitalsUpdate.h"
#include "library/MacLibraryStore.h"
#include "models/AppModel.h"
#include "models/HealthModel.h"
#include "models/SavedMacsModel.h"
#include "views/health/workbench/WorkbenchView.h"
#include "views/library/MacLibrarySheet.h"
#include "views/usb/ConnectedUSBBinding.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace corbelan::testing {
namespace {

const QString kHostile = QStringLiteral("<img src=\"file:///etc/passwd\">Mac<b>bold</b>");

struct Shown
{
    QString objectName;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
};

// Every label under `root` that holds the hostile name, as it holds it (verbatim or escaped).
QList<Shown> labelsNaming(const QWidget &root)
{
    QList<Shown> shown;
    for (const QLabel *label : root.findChildren<QLabel *>()) {
        if (label->text().contains(kHostile) || label->text().contains(kHostile.toHtmlEscaped()))
            shown.append({label->objectName(), label->text(), label->textFormat()});
    }
    return shown;
}

// Runs `open`, which shows an alert and waits for its answer; while the alert is up, reads the
// labels that name the hostile text and dismisses it without agreeing.
QList<Shown> whileAlertIsUp(const std::function<void()> &open)
{
    QList<Shown> seen;
    bool found = false;
    const QDeadlineTimer deadline(kWaitLimit);
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            if (deadline.hasExpired()) {
                poll.stop();
                ADD_FAILURE() << "a dialog other than an alert stayed up";
                if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    dialog->reject();
            }
            return;
        }
        poll.stop();
        found = true;
        seen = labelsNaming(*box);
        box->reject();
    });
    poll.start();
    open();
    poll.stop();
    EXPECT_TRUE(found) << "no alert came up";
    return seen;
}

// What the alert shows that pressing `root`'s button `name` brings up.
template <typename Button> QList<Shown> alertOfButton(QWidget &root, const QString &name)
{
    auto *button = root.findChild<Button *>(name);
    if (!button) {
        ADD_FAILURE() << "no button " << name.toStdString();
        return {};
    }
    return whileAlertIsUp([button] { button->activate(); });
}

// --- The places -------------------------------------------------------------------------------

SavedMac hostileMac(const AppModelHarness &harness)
{
    SavedMac mac;
    mac.id = QUuid::createUuid();
    mac.label = kHostile;
    mac.modelIdentifier = QStringLiteral("Macmini8,1");
    mac.installedOS = QStringLiteral("11.7");
    mac.targetMajor = 16;
    mac.savedAt = harness.now;
    return mac;
}

// The My Macs sheet as the overview's button opens it, over a library holding the hostile Mac.
// `act` runs with the sheet up (a removal); the labels are read after it.
QList<Shown> onMyMacsSheet(const std::function<QList<Shown>(MacLibrarySheet &)> &act)
{
    AppModelHarness harness;
    harness.hardware->setProfile(macProfile("Macmini7,1", "12.7"));
    (void)MacLibraryStore(harness.libraryFile()).save(hostileMac(harness));
    harness.start();
    harness.settle();
    harness.model->library().showLibrary();
    MacLibrarySheet sheet(*harness.model);
    sheet.show();
    deliver();
    return act(sheet);
}

QList<Shown> myMacsSheet()
{
    return onMyMacsSheet([](MacLibrarySheet &sheet) { return labelsNaming(sheet); });
}

QList<Shown> myMacsRemovalConfirmation()
{
    return onMyMacsSheet([](MacLibrarySheet &sheet) {
        return alertOfButton<QuietButton>(sheet, QStringLiteral("library-remove-Macmini8,1"));
    });
}

QList<Shown> myMacsRemovedMessage()
{
    return onMyMacsSheet([](MacLibrarySheet &sheet) {
        sheet.setRemoveConfirmation([](const QString &, const QString &) { return true; });
        if (auto *remove = sheet.findChild<QuietButton *>(QStringLiteral("library-remove-Macmini8,1")))
            remove->activate();
        deliver();
        return labelsNaming(sheet);
    });
}

// The Workbench over a recorded minute renamed to the hostile name, with the program's prompts.
QList<Shown> onWorkbench(const std::function<QList<Shown>(WorkbenchView &)> &act)
{
    HealthModelHarness harness;
    HealthModel &health = *harness.health;
    health.startRecording();
    for (int t = 0; t <= 60; t += 2) {
        VitalsUpdate update;
        update.sample.cpu = t > 30 ? 0.9 : 0.3;
        harness.deliver(t, update);
    }
    health.stopRecording(PerformanceSession::EndReason::Stopped);
    if (!health.sessionsStatus().selected) {
        ADD_FAILURE() << "the recording left no open session";
        return {};
    }
    health.rename(health.sessionsStatus().selected->id, kHostile);
    turnEventLoop();
    WorkbenchView view(*harness.app.model, health);
    view.show();
    turnEventLoop();
    return act(view);
}

QList<Shown> workbenchSession()
{
    return onWorkbench([](WorkbenchView &view) { return labelsNaming(view); });
}

QList<Shown> workbenchDeleteConfirmation()
{
    return onWorkbench(
        [](WorkbenchView &view) { return alertOfButton<NativeButton>(view, QStringLiteral("workbench-delete")); });
}

// The connected-USB card over the controller's scan of a drive whose volume and installer carry
// the hostile name.
QList<Shown> connectedUSBCard()
{
    AppModelHarness app;
    RecoveryUSBReport drive = usbDrive();
    drive.name = kHostile;
    drive.installerName = kHostile;
    app.preflightFixtures.usbAnswer = usbScan({drive});
    app.start();
    app.settle();
    app.model->setSection(AppSection::Troubleshooting);
    std::unique_ptr<ConnectedUSBCard> card(makeConnectedUSBCard(*app.model, app.preflight(), {}, true));
    card->show();
    app.settle();
    QCoreApplication::processEvents();
    return labelsNaming(*card);
}

// The question the preparation controller asks before a download, as the system's services ask
// it, naming an installer as Apple's catalog gave it.
QList<Shown> preparationConfirmation()
{
    ProgramUnderTest program;
    PlatformServices platform;
    platform.mountedVolumes = program.mounts;
    platform.codeSignatures = std::make_shared<FixtureCodeSignatureChecking>();
    platform.volumeWatching = program.volumes;
    platform.volumeIdentity = std::make_shared<FixtureVolumeIdentity>();
    const PreflightServices services = PreflightServices::system(platform, true, program.runner, program.mountRoot());
    if (!services.confirm) {
        ADD_FAILURE() << "the system's services ask no questions";
        return {};
    }
    Confirmation question;
    question.message = QStringLiteral("Download macOS %1?").arg(kHostile);
    question.informativeText = QStringLiteral("Apple lists %1 as a full installer.").arg(kHostile);
    question.confirmTitle = QStringLiteral("Download from Apple");
    question.cancelTitle = QStringLiteral("Not Now");
    return whileAlertIsUp([&] { (void)services.confirm(question); });
}

struct Place
{
    const char *name;
    QList<Shown> (*show)();
    qsizetype labels; // how many labels name it there
};

const Place kPlaces[] = {
    {"MyMacsSheet", myMacsSheet, 1},
    {"MyMacsRemovalConfirmation", myMacsRemovalConfirmation, 1},
    {"MyMacsRemovedMessage", myMacsRemovedMessage, 1},
    {"WorkbenchSession", workbenchSession, 1},
    {"WorkbenchDeleteConfirmation", workbenchDeleteConfirmation, 1},
    {"ConnectedUSBCard", connectedUSBCard, 1},
    {"PreparationConfirmation", preparationConfirmation, 2},
};

class PlainTextNames : public ::testing::TestWithParam<Place>
{
};

TEST_P(PlainTextNames, AreShownVerbatimNeverAsMarkup)
{
    const QList<Shown> shown = GetParam().show();
    EXPECT_GE(shown.size(), GetParam().labels) << "the name is not shown where it should be";
    for (const Shown &label : shown) {
        SCOPED_TRACE(label.objectName.toStdString() + ": " + label.text.toStdString());
        if (label.text.contains(kHostile)) {
            EXPECT_EQ(label.format, Qt::PlainText);
        } else {
            // Markup the program composes: the name escaped in it reads as typed.
            EXPECT_EQ(label.format, Qt::RichText);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPlace, PlainTextNames, ::testing::ValuesIn(kPlaces),
                         [](const ::testing::TestParamInfo<Place> &place) { return std::string(place.param.name); });

} // namespace
} // namespace corbelan::testing

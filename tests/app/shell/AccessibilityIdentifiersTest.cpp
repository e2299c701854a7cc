#include "app/AppTesting.h"
#include "design/InteractiveControl.h"
#include "settings/SettingsWindowController.h"
#include "shell/DetailRootView.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowController.h"
#include "shell/ManualEntrySheet.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace corbelan::testing {
namespace {

// Identifiers that are not kebab-case because they are given so: the sidebar rows carry their
// section's raw value, repeated items a fixed prefix and their id or name as it is (a macOS
// release "option-Big Sur"), and two buttons carry a short phrase.
bool isGivenIdentifier(const QString &name)
{
    static const QRegularExpression sidebarRow(QStringLiteral("^sidebar-[a-zA-Z]+$"));
    static const QRegularExpression repeatedItem(QStringLiteral("^(option|evidence-finding|topic)-.+$"));
    return name == QLatin1String("Use detected Mac") || name == QLatin1String("Assess this selection")
           || sidebarRow.match(name).hasMatch() || repeatedItem.match(name).hasMatch();
}

bool isKebabCase(const QString &name)
{
    static const QRegularExpression kebab(QStringLiteral("^[a-z0-9]+(-[a-z0-9]+)*$"));
    return kebab.match(name).hasMatch();
}

bool isInteractive(const QWidget *widget)
{
    return qobject_cast<const InteractiveControl *>(widget) || qobject_cast<const QAbstractButton *>(widget)
           || qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QComboBox *>(widget);
}

// Every interactive control below `root`, the toolkit's own internal parts left out.
void expectIdentified(QWidget *root, int &checked)
{
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : widgets) {
        if (!isInteractive(widget) || widget->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // A combo box's own line edit and list belong to it.
        if (qobject_cast<QComboBox *>(widget->parentWidget()))
            continue;
        ++checked;
        const QString name = widget->objectName();
        EXPECT_TRUE(isKebabCase(name) || isGivenIdentifier(name))
            << widget->metaObject()->className() << " named \"" << name.toStdString() << "\"";
        EXPECT_FALSE(widget->accessibleName().isEmpty()) << name.toStdString();
    }
}

TEST(AccessibilityIdentifiers, EveryInteractiveControlOfTheWindowsHasAStableName)
{
    LaunchedApp app;
    app.setup.runJobs();
    app.delegate.mainWindow()->showWindow();
    app.model().beginManualEntry();
    app.model().applyManual(); // shows the banner with both of its buttons
    app.model().beginManualEntry();
    app.delegate.showSettings();

    int checked = 0;
    MainWindow *main = app.delegate.mainWindow()->window();
    expectIdentified(main, checked);
    ManualEntrySheet *sheet = main->findChild<DetailRootView *>()->sheet();
    ASSERT_NE(sheet, nullptr);
    expectIdentified(sheet, checked);
    expectIdentified(app.delegate.settings()->window(), checked);
    // The sidebar, section bar, toolbar, banner, sheet and settings controls at least.
    EXPECT_GE(checked, 34);

    for (QAction *action : main->menuBar()->findChildren<QAction *>()) {
        if (action->isSeparator() || action->menu() || action->objectName().startsWith(QLatin1String("qt_")))
            continue;
        EXPECT_TRUE(isKebabCase(action->objectName())) << action->text().toStdString();
    }
}

} // namespace
} // namespace corbelan::testing

#include "models/MenuSharePicker.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace corbelan {

MenuSharePicker::MenuSharePicker() = default;

MenuSharePicker::~MenuSharePicker()
{
    delete m_menu;
}

void MenuSharePicker::show(const QString &file, QWidget *anchor, SharePickerEvents &events)
{
    m_file = file;
    m_events = &events;
    m_menu = new QMenu(anchor);
    m_menu->setObjectName(QStringLiteral("planner-share-picker"));
    m_menu->addAction(QString::fromUtf8(kOpenFolder), this, [this] { choose(QString::fromUtf8(kOpenFolder)); });
    if (!QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty())
        m_menu->addAction(QString::fromUtf8(kEmail), this, [this] { choose(QString::fromUtf8(kEmail)); });
    // The menu hides before its action fires, so a dismissal is decided once both have run.
    connect(m_menu, &QMenu::aboutToHide, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (!m_chosen && m_events) {
                m_dismissed = true;
                m_events->serviceChosen(std::nullopt);
            }
        });
    });
    m_events->servicesOffered();
    const QPoint below = anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : QCursor::pos();
    m_menu->popup(below);
}

void MenuSharePicker::close()
{
    if (m_menu)
        m_menu->hide();
}

void MenuSharePicker::choose(const QString &title)
{
    // A choice that arrives after the dismissal was reported would open a folder already removed.
    if (m_dismissed)
        return;
    m_chosen = true;
    SharePickerEvents *events = m_events;
    events->serviceChosen(title);
    if (title == QLatin1String(kOpenFolder)) {
        // The page stays: without a file manager the person can still reach it by its path.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(m_file).path())))
            events->serviceUnavailable();
        return;
    }
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty() || !QProcess::startDetached(program, {QStringLiteral("--attach"), m_file}))
        events->shareFailed(QStringLiteral("The e-mail program couldn’t be opened."), false);
}

} // namespace corbelan

/*
 * Turns the navigation's request for the My Macs sheet into an open or a dismissed dialog, through
 * one refresh() for every cause.
 */
#include "views/library/MacLibraryPresenter.h"

#include "models/AppModel.h"
#include "views/library/MacLibrarySheet.h"

#include <QWidget>

namespace corbelan {

MacLibraryPresenter::MacLibraryPresenter(AppModel &model, QWidget *window, std::function<bool()> shownElsewhere)
    : QObject(window)
    , m_model(model)
    , m_window(window)
    , m_shownElsewhere(std::move(shownElsewhere))
{
    setObjectName(QStringLiteral("library-presenter"));
    connect(&m_model.navigation(), &NavigationState::stateChanged, this, &MacLibraryPresenter::refresh);
    // The request may already be on at construction, and no signal would follow for it.
    refresh();
}

MacLibrarySheet *MacLibraryPresenter::sheet() const
{
    return m_sheet;
}

void MacLibraryPresenter::refresh()
{
    if (!m_model.navigation().showingMacLibrary() || (m_shownElsewhere && m_shownElsewhere())) {
        // A new sheet each time, so the history starts collapsed as the sheet is shown again.
        if (m_sheet) {
            m_sheet->hide();
            // The sheet's own Done handler may lead here, so deletion waits for the event loop;
            // the QPointer then turns null by itself.
            m_sheet->deleteLater();
        }
        return;
    }
    if (!m_sheet)
        m_sheet = new MacLibrarySheet(m_model, m_window);
    m_sheet->open();
}

} // namespace corbelan

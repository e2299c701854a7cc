#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace corbelan {

class AppModel;
class MacLibrarySheet;

// Shows the My Macs sheet over `window` while the navigation's showingMacLibrary is true and
// hides it when it turns false, except while `shownElsewhere` says a screen presents the sheet
// itself (the Health frame does). A child of `window`.
class MacLibraryPresenter final : public QObject
{
    Q_OBJECT

public:
    MacLibraryPresenter(AppModel &model, QWidget *window, std::function<bool()> shownElsewhere = {});

    // The sheet while it is shown; none otherwise.
    [[nodiscard]] MacLibrarySheet *sheet() const;
    // Shows or hides the sheet for the current request; call it when the screen changes.
    void refresh();

private:
    AppModel &m_model;
    QWidget *m_window;
    std::function<bool()> m_shownElsewhere;
    QPointer<MacLibrarySheet> m_sheet;
};

} // namespace corbelan

#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace corbelan {

class AppModel;
class MacLibrarySheet;

// Shows the My Macs sheet over `window` while the navigation's showingMacLibrary is true and
// hides it when it turns false. A child of `window`.
class MacLibraryPresenter final : public QObject
{
    Q_OBJECT

public:
    MacLibraryPresenter(AppModel &model, QWidget *window);

    // The sheet while it is shown; none otherwise.
    [[nodiscard]] MacLibrarySheet *sheet() const;

private:
    void refresh();

    AppModel &m_model;
    QWidget *m_window;
    QPointer<MacLibrarySheet> m_sheet;
};

} // namespace corbelan

#pragma once

#include "models/HealthTab.h"
#include "views/health/HealthStyles.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QDialog;
class QHBoxLayout;
class QVBoxLayout;

namespace corbelan {

class AppModel;
class HealthModel;
class RecordingBadge;
class ScreenBinding;
class SegmentedControl;

// The Health section: a tab bar with the picker over the three Health tabs and, while a session
// records, the recording badge; under a divider, the page of the selected tab. It draws the
// health model's tab (vitals family) and recording through one binding and keeps no state of
// its own; choosing a tab or pressing the badge asks the model. It also presents the My Macs sheet whenever the
// application model asks for it while Health is on screen. Main thread.
class HealthView final : public QWidget
{
    Q_OBJECT

public:
    // Builds the page of a tab (the vitals dashboard, the Workbench, the startup-items page).
    using PageMaker = std::function<QWidget *(HealthTab tab, QWidget *parent)>;
    // Builds the My Macs sheet; none while there is no such sheet to present.
    using SheetMaker = std::function<QDialog *(QWidget *parent)>;

    HealthView(AppModel &model, HealthModel &health, PageMaker pages, SheetMaker macLibrary = {},
               QWidget *parent = nullptr, const HealthViewStyle &style = HealthViewStyle::standard());

    [[nodiscard]] SegmentedControl *tabs() const { return m_tabs; }
    // None while nothing records.
    [[nodiscard]] RecordingBadge *badge() const { return m_badge; }
    [[nodiscard]] QWidget *page() const { return m_page; }
    [[nodiscard]] HealthTab pageTab() const { return m_pageTab; }
    // The frame presents the My Macs sheet itself; the window's own presenter then stays back.
    [[nodiscard]] bool presentsMacLibrary() const { return bool(m_macLibrary); }
    // The sheet while it is shown; none otherwise.
    [[nodiscard]] QDialog *macLibrarySheet() const;
    [[nodiscard]] ScreenBinding *binding() const { return m_binding; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Shown
    {
        HealthTab tab = HealthTab::Vitals;
        bool recording = false;
        double elapsed = 0;

        bool operator==(const Shown &) const = default;
    };

    void showTab(HealthTab tab);
    void showRecording(bool recording, double elapsed);
    void refreshSheet();

    AppModel &m_model;
    HealthModel &m_health;
    PageMaker m_pages;
    SheetMaker m_macLibrary;
    SegmentedControl *m_tabs = nullptr;
    QHBoxLayout *m_tabBar = nullptr;
    RecordingBadge *m_badge = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_page = nullptr;
    HealthTab m_pageTab = HealthTab::Vitals;
    QPointer<QDialog> m_sheet;
    ScreenBinding *m_binding = nullptr;
};

} // namespace corbelan

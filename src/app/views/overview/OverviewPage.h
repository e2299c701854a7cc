#pragma once

#include <QWidget>

#include <memory>

class QScrollArea;
class QVBoxLayout;

namespace corbelan {

class AppModel;
class KeptWidgets;
class MacOSOptionsList;
class PaneScrollArea;
class Preferences;
class ScreenBinding;
class ScrollResetAnchor;

// The first section of the main window: which Mac is shown, the one next step, the macOS
// releases possible for it, the verdict for the chosen one, a summary of the Mac's health and,
// on request, the hardware details read. Every value comes from the app model: the page follows
// its Mac and assessment families and the library's, and redraws once per turn of the event
// loop when what it shows changed, keeping the focused control. Every control calls one
// operation of the model. The page
// keeps only whether the hardware details are open (seeded from the preferences when it is
// made) and whether the earlier releases are listed. It draws nothing while there is no
// assessment or no profile. Main thread only.
class OverviewPage final : public QWidget
{
    Q_OBJECT

public:
    // `model` and `preferences` must outlive the page.
    OverviewPage(AppModel &model, Preferences &preferences, QWidget *parent = nullptr);
    ~OverviewPage() override;

    [[nodiscard]] bool hardwareDetailsShown() const { return m_compatibilityExpanded; }
    [[nodiscard]] QScrollArea *scrollArea() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Shown;

    [[nodiscard]] Shown snapshot() const;
    void rebuild(const Shown &shown);
    void showHardwareDetails(bool shown);
    [[nodiscard]] QWidget *identity();
    [[nodiscard]] QWidget *journeys();
    [[nodiscard]] QWidget *verdict();
    [[nodiscard]] QWidget *hardwareDetails();
    [[nodiscard]] QWidget *healthRow();
    [[nodiscard]] QString scrollContext() const;

    AppModel &m_model;
    bool m_compatibilityExpanded = false;
    ScreenBinding *m_binding = nullptr;
    std::unique_ptr<KeptWidgets> m_kept;
    PaneScrollArea *m_scroll = nullptr;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_stack = nullptr;
    MacOSOptionsList *m_options = nullptr;
    QWidget *m_hardwareDetails = nullptr;
    ScrollResetAnchor *m_scrollReset = nullptr;
};

} // namespace corbelan

#pragma once

#include <QWidget>

#include <functional>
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
// releases possible for it, the verdict for the chosen one, a connected USB drive, a summary of
// the Mac's health and, on request, the hardware details read. Every value comes from the app
// model and the preparation controller: the page follows the Mac, assessment, plan and library
// families and the controller's readings, connected-USB, patcher-download and resource-check
// families, and redraws once per turn of the event loop when what it shows changed, keeping the
// focused control. Every control calls one operation of a model. The page keeps only whether the
// hardware details are open (seeded from the preferences when it is made) and whether the
// earlier releases are listed. It draws nothing while there is no assessment or no profile.
// Main thread only.
class OverviewPage final : public QWidget
{
    Q_OBJECT

public:
    // Makes the compact connected-USB card, which follows the models by itself; the page keeps
    // the one it makes across redraws.
    using USBCardFactory = std::function<QWidget *(QWidget *parent)>;

    // `model` and `preferences` must outlive the page. Without `makeUSBCard` the page shows no
    // connected-USB card.
    OverviewPage(AppModel &model, Preferences &preferences, QWidget *parent = nullptr, USBCardFactory makeUSBCard = {});
    ~OverviewPage() override;

    [[nodiscard]] bool hardwareDetailsShown() const { return m_compatibilityExpanded; }
    [[nodiscard]] QScrollArea *scrollArea() const;

protected:
    void showEvent(QShowEvent *event) override;
    // Tab follows the blocks as they stand, also after a block (the connected-USB card) redrew
    // by itself.
    bool focusNextPrevChild(bool next) override;

private:
    struct Shown;

    [[nodiscard]] Shown snapshot() const;
    void rebuild(const Shown &shown);
    void showHardwareDetails(bool shown);
    [[nodiscard]] QWidget *identity();
    [[nodiscard]] QWidget *journeys(const Shown &shown);
    void addUSBCard();
    [[nodiscard]] QWidget *verdict(const Shown &shown);
    [[nodiscard]] QWidget *hardwareDetails();
    [[nodiscard]] QWidget *healthRow();
    [[nodiscard]] QString scrollContext() const;
    // Puts the Tab order in the order the blocks stand.
    void orderTabStops();

    AppModel &m_model;
    bool m_compatibilityExpanded = false;
    ScreenBinding *m_binding = nullptr;
    std::unique_ptr<KeptWidgets> m_kept;
    PaneScrollArea *m_scroll = nullptr;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_stack = nullptr;
    MacOSOptionsList *m_options = nullptr;
    USBCardFactory m_makeUSBCard;
    QWidget *m_usbCard = nullptr;
    QWidget *m_hardwareDetails = nullptr;
    ScrollResetAnchor *m_scrollReset = nullptr;
};

} // namespace corbelan

#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace corbelan {

class AppModel;
class DialogLibraryPanels;
class KeptWidgets;
class PaneScrollArea;
class ScreenBinding;
struct SavedMac;

// My Macs: the window-modal sheet over the saved-Macs library and this Mac's maintenance
// journal. It follows the library's three families and the app model's Mac and assessment
// families, redraws once per turn of the event loop when what it shows changed, and calls the
// models' actions; a redraw keeps the focused control and the scroll position. It keeps nothing
// of its own but whether the check-in history is expanded. Shown while the navigation's
// showingMacLibrary is true; Done and Escape set it to false.
class MacLibrarySheet final : public QDialog
{
    Q_OBJECT

public:
    // Asks whether to remove a saved Mac: the alert's message and informative text; true for
    // "Remove".
    using RemoveConfirmation = std::function<bool(const QString &message, const QString &informative)>;

    MacLibrarySheet(AppModel &model, QWidget *parent = nullptr);
    ~MacLibrarySheet() override;

    // Replaces the standard alert, for tests.
    void setRemoveConfirmation(RemoveConfirmation confirmation) { m_confirmRemoval = std::move(confirmation); }
    [[nodiscard]] bool historyExpanded() const { return m_showHistory; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Shown;

    [[nodiscard]] Shown snapshot() const;
    void rebuild(const Shown &shown);
    [[nodiscard]] QWidget *checkinBlock(const Shown &shown);
    [[nodiscard]] QWidget *scrollContent(const Shown &shown);
    void addSavedMacsSection(const Shown &shown, QVBoxLayout *column, QWidget *parent);
    void addSavedMacRows(const Shown &shown, QVBoxLayout *section, QWidget *parent);
    void addHistorySection(const Shown &shown, QVBoxLayout *column, QWidget *parent);
    [[nodiscard]] QWidget *savedMacRow(const Shown &shown, const SavedMac &mac, QWidget *parent);
    void confirmRemoval(const SavedMac &mac);

    AppModel &m_model;
    std::unique_ptr<DialogLibraryPanels> m_panels;
    RemoveConfirmation m_confirmRemoval;
    bool m_showHistory = false;
    ScreenBinding *m_binding = nullptr;
    std::unique_ptr<KeptWidgets> m_kept;
    QVBoxLayout *m_checkinHolder = nullptr;
    QWidget *m_checkin = nullptr;
    PaneScrollArea *m_scroll = nullptr;
};

} // namespace corbelan

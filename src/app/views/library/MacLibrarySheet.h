#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace corbelan {

class AppModel;
class DialogLibraryPanels;
class PaneScrollArea;
struct SavedMac;

// My Macs: the window-modal sheet over the saved-Macs library and this Mac's maintenance
// journal. It reads the app model's published state and calls its actions; it keeps nothing of
// its own but whether the check-in history is expanded. Shown while the navigation's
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
    void scheduleRebuild();
    void rebuild();
    [[nodiscard]] QWidget *checkinBlock();
    [[nodiscard]] QWidget *scrollContent();
    void addSavedMacsSection(QVBoxLayout *column, QWidget *parent);
    void addHistorySection(QVBoxLayout *column, QWidget *parent);
    [[nodiscard]] QWidget *savedMacRow(const SavedMac &mac, QWidget *parent);
    void confirmRemoval(const SavedMac &mac);

    AppModel &m_model;
    std::unique_ptr<DialogLibraryPanels> m_panels;
    RemoveConfirmation m_confirmRemoval;
    bool m_showHistory = false;
    bool m_rebuildPending = false;
    QVBoxLayout *m_checkinHolder = nullptr;
    QWidget *m_checkin = nullptr;
    PaneScrollArea *m_scroll = nullptr;
};

} // namespace corbelan

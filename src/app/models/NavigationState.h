#pragma once

#include "models/AppSection.h"
#include "models/PreparationArea.h"

#include <QObject>
#include <QString>

#include <optional>
#include <utility>

namespace corbelan {

class Preferences;

// Where the main window looks and what it has open: the section with the one Evidence & Sources
// returns to, the preparation area, the open troubleshooting topic, the sheets, the sidebar and
// the texts typed in the manual-entry sheet. Screens choose these values; nothing here reads
// the Mac or the engine.
//
// Each value has a getter, a setter and a change signal carrying the new value, emitted after
// the value changed and only when it did. Main thread only; no background work.
class NavigationState final : public QObject
{
    Q_OBJECT

public:
    // `preferences` must outlive the object.
    explicit NavigationState(Preferences &preferences, QObject *parent = nullptr);

    [[nodiscard]] AppSection section() const { return m_section; }
    // Every call, also with the current section, runs the section change: it keeps the section
    // to return to from Evidence & Sources, stores the last-section preference and then emits
    // sectionSelected.
    void setSection(AppSection section);
    // The section Evidence & Sources returns to.
    [[nodiscard]] AppSection evidenceReturnSection() const { return m_evidenceReturnSection; }
    [[nodiscard]] PreparationArea preparationArea() const { return m_preparationArea; }
    void setPreparationArea(PreparationArea area);
    // A place in the Preparation pane another screen sends the user to ("patcher"); the pane
    // takes it when it next draws its plan, selects its area and scrolls to it. No signal: the
    // pane is built anew when the section changes.
    void requestPreparationJump(const QString &anchor) { m_preparationJump = anchor; }
    [[nodiscard]] std::optional<QString> takePreparationJump()
    {
        return std::exchange(m_preparationJump, std::nullopt);
    }
    // The open troubleshooting topic; none shows the topic list.
    [[nodiscard]] const std::optional<QString> &selectedTopic() const { return m_selectedTopic; }
    void setSelectedTopic(const std::optional<QString> &topic);
    [[nodiscard]] bool showingManualEntry() const { return m_showingManualEntry; }
    void setShowingManualEntry(bool showing);
    // Whether the open manual-entry sheet was asked for by the verdict's "Confirm Mac Details".
    [[nodiscard]] bool confirmingDetails() const { return m_confirmingDetails; }
    void setConfirmingDetails(bool confirming) { m_confirmingDetails = confirming; }
    [[nodiscard]] bool showingMacLibrary() const { return m_showingMacLibrary; }
    void setShowingMacLibrary(bool showing);
    // Kept in step with the main window's sidebar.
    [[nodiscard]] bool sidebarCollapsed() const { return m_sidebarCollapsed; }
    void setSidebarCollapsed(bool collapsed);
    // The model identifier and macOS version typed in the manual-entry sheet.
    [[nodiscard]] const QString &draftModel() const { return m_draftModel; }
    void setDraftModel(const QString &model);
    [[nodiscard]] const QString &draftOS() const { return m_draftOS; }
    void setDraftOS(const QString &version);

signals:
    void sectionChanged(corbelan::AppSection section);
    // Emitted by every setSection call, after the section change ran.
    void sectionSelected(corbelan::AppSection section);
    void evidenceReturnSectionChanged(corbelan::AppSection section);
    void preparationAreaChanged(corbelan::PreparationArea area);
    void selectedTopicChanged(const std::optional<QString> &topic);
    void showingManualEntryChanged(bool showing);
    void showingMacLibraryChanged(bool showing);
    void sidebarCollapsedChanged(bool collapsed);
    void draftModelChanged(const QString &model);
    void draftOSChanged(const QString &version);

private:
    Preferences &m_preferences;
    AppSection m_section = AppSection::Overview;
    AppSection m_evidenceReturnSection = AppSection::Overview;
    PreparationArea m_preparationArea = PreparationArea::Backup;
    std::optional<QString> m_selectedTopic;
    std::optional<QString> m_preparationJump;
    bool m_showingManualEntry = false;
    bool m_showingMacLibrary = false;
    bool m_confirmingDetails = false;
    bool m_sidebarCollapsed = false;
    QString m_draftModel;
    QString m_draftOS;
};

} // namespace corbelan

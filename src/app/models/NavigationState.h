#pragma once

#include "models/AppSection.h"
#include "models/PreparationArea.h"
#include "models/PublishedRecord.h"

#include <QObject>
#include <QString>

#include <optional>
#include <utility>

namespace corbelan {

class Preferences;

// Where the main window looks and what it has open, as NavigationState publishes it in one record.
struct Navigation
{
    AppSection section = AppSection::Overview;
    // The section Evidence & Sources returns to.
    AppSection evidenceReturnSection = AppSection::Overview;
    PreparationArea preparationArea = PreparationArea::Backup;
    // The open troubleshooting topic; none shows the topic list.
    std::optional<QString> selectedTopic;
    bool showingManualEntry = false;
    // The open manual-entry sheet was asked for by the verdict's "Confirm Mac Details".
    bool confirmingDetails = false;
    bool showingMacLibrary = false;
    // Kept in step with the main window's sidebar.
    bool sidebarCollapsed = false;
    // The model identifier and macOS version typed in the manual-entry sheet.
    QString draftModel;
    QString draftOS;

    bool operator==(const Navigation &) const = default;
};

// Where the main window looks and what it has open: the section with the one Evidence & Sources
// returns to, the preparation area, the open troubleshooting topic, the sheets, the sidebar and
// the texts typed in the manual-entry sheet. Screens choose these values; nothing here reads
// the Mac or the engine.
//
// The values are one family: each has a getter and a setter, and stateChanged carries the whole
// record after a setter changed it, once per call and only when it changed. Main thread only; no
// background work.
class NavigationState final : public QObject
{
    Q_OBJECT

public:
    // `preferences` must outlive the object.
    explicit NavigationState(Preferences &preferences, QObject *parent = nullptr);

    [[nodiscard]] const Navigation &state() const { return m_state.get(); }

    [[nodiscard]] AppSection section() const { return state().section; }
    // Every call, also with the current section, runs the section change: it keeps the section
    // to return to from Evidence & Sources, publishes, stores the last-section preference and
    // then emits sectionSelected.
    void setSection(AppSection section);
    // The section Evidence & Sources returns to.
    [[nodiscard]] AppSection evidenceReturnSection() const { return state().evidenceReturnSection; }
    [[nodiscard]] PreparationArea preparationArea() const { return state().preparationArea; }
    void setPreparationArea(PreparationArea area);
    // A place in the Preparation pane another screen sends the user to ("patcher"); the pane
    // takes it when it next draws its plan, selects its area and scrolls to it. No signal: the
    // pane is built anew when the section changes.
    void requestPreparationJump(const QString &anchor) { m_preparationJump = anchor; }
    [[nodiscard]] std::optional<QString> takePreparationJump()
    {
        return std::exchange(m_preparationJump, std::nullopt);
    }
    [[nodiscard]] const std::optional<QString> &selectedTopic() const { return state().selectedTopic; }
    void setSelectedTopic(const std::optional<QString> &topic);
    [[nodiscard]] bool showingManualEntry() const { return state().showingManualEntry; }
    void setShowingManualEntry(bool showing);
    [[nodiscard]] bool confirmingDetails() const { return state().confirmingDetails; }
    void setConfirmingDetails(bool confirming);
    [[nodiscard]] bool showingMacLibrary() const { return state().showingMacLibrary; }
    void setShowingMacLibrary(bool showing);
    [[nodiscard]] bool sidebarCollapsed() const { return state().sidebarCollapsed; }
    void setSidebarCollapsed(bool collapsed);
    [[nodiscard]] const QString &draftModel() const { return state().draftModel; }
    void setDraftModel(const QString &model);
    [[nodiscard]] const QString &draftOS() const { return state().draftOS; }
    void setDraftOS(const QString &version);

signals:
    void stateChanged(const corbelan::Navigation &navigation);
    // An event, not a value: emitted by every setSection call, after the section change ran.
    void sectionSelected(corbelan::AppSection section);

private:
    // Sets one field and publishes the record when it changed.
    template <typename Value> void set(Value Navigation::*field, const Value &value)
    {
        m_state.edit().*field = value;
        publish();
    }
    void publish();

    Preferences &m_preferences;
    PublishedRecord<Navigation> m_state;
    std::optional<QString> m_preparationJump;
};

} // namespace corbelan

/*
 * Funnels each setter through an edit of the one Navigation record and then publish(), which asks
 * the record whether anything changed before it emits. Most setters go through the set() template;
 * setSection does its own edit because it can touch two fields and has further steps after
 * publishing.
 */
#include "models/NavigationState.h"

#include "models/Preferences.h"

namespace corbelan {

NavigationState::NavigationState(Preferences &preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
{
}

void NavigationState::publish()
{
    if (m_state.takeChange())
        emit stateChanged(m_state.get());
}

void NavigationState::setSection(AppSection section)
{
    Navigation &navigation = m_state.edit();
    const AppSection previous = navigation.section;
    navigation.section = section;
    // Going from Overview to Evidence stores Overview; choosing Evidence again keeps it, since
    // otherwise Evidence would become its own return target.
    if (section == AppSection::Evidence && previous != AppSection::Evidence)
        navigation.evidenceReturnSection = previous;
    // Both fields are edited before this single publish, so no listener sees the new section
    // paired with an outdated return section.
    publish();
    m_preferences.setLastSection(rawValue(section));
    emit sectionSelected(section);
}

void NavigationState::setPreparationArea(PreparationArea area)
{
    set(&Navigation::preparationArea, area);
}

void NavigationState::setSelectedTopic(const std::optional<QString> &topic)
{
    set(&Navigation::selectedTopic, topic);
}

void NavigationState::setShowingManualEntry(bool showing)
{
    set(&Navigation::showingManualEntry, showing);
}

void NavigationState::setConfirmingDetails(bool confirming)
{
    set(&Navigation::confirmingDetails, confirming);
}

void NavigationState::setShowingMacLibrary(bool showing)
{
    set(&Navigation::showingMacLibrary, showing);
}

void NavigationState::setSidebarCollapsed(bool collapsed)
{
    set(&Navigation::sidebarCollapsed, collapsed);
}

void NavigationState::setDraftModel(const QString &model)
{
    set(&Navigation::draftModel, model);
}

void NavigationState::setDraftOS(const QString &version)
{
    set(&Navigation::draftOS, version);
}

} // namespace corbelan

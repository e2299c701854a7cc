#include "models/NavigationState.h"

#include "models/Preferences.h"

namespace corbelan {

NavigationState::NavigationState(Preferences &preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
{
}

void NavigationState::setSection(AppSection section)
{
    const AppSection previous = m_section;
    m_section = section;
    if (section == AppSection::Evidence && previous != AppSection::Evidence) {
        m_evidenceReturnSection = previous;
        emit evidenceReturnSectionChanged(previous);
    }
    if (section != previous)
        emit sectionChanged(section);
    m_preferences.setLastSection(rawValue(section));
    emit sectionSelected(section);
}

void NavigationState::setPreparationArea(PreparationArea area)
{
    if (m_preparationArea == area)
        return;
    m_preparationArea = area;
    emit preparationAreaChanged(area);
}

void NavigationState::setSelectedTopic(const std::optional<QString> &topic)
{
    if (m_selectedTopic == topic)
        return;
    m_selectedTopic = topic;
    emit selectedTopicChanged(m_selectedTopic);
}

void NavigationState::setShowingManualEntry(bool showing)
{
    if (m_showingManualEntry == showing)
        return;
    m_showingManualEntry = showing;
    emit showingManualEntryChanged(showing);
}

void NavigationState::setShowingMacLibrary(bool showing)
{
    if (m_showingMacLibrary == showing)
        return;
    m_showingMacLibrary = showing;
    emit showingMacLibraryChanged(showing);
}

void NavigationState::setSidebarCollapsed(bool collapsed)
{
    if (m_sidebarCollapsed == collapsed)
        return;
    m_sidebarCollapsed = collapsed;
    emit sidebarCollapsedChanged(collapsed);
}

void NavigationState::setDraftModel(const QString &model)
{
    if (m_draftModel == model)
        return;
    m_draftModel = model;
    emit draftModelChanged(m_draftModel);
}

void NavigationState::setDraftOS(const QString &version)
{
    if (m_draftOS == version)
        return;
    m_draftOS = version;
    emit draftOSChanged(m_draftOS);
}

} // namespace corbelan

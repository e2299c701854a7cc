#pragma once

#include "views/common/PaneScrollArea.h"
#include "views/evidence/EvidenceStyles.h"

#include <memory>

class QVBoxLayout;

namespace corbelan {

class AppModel;
class KeptWidgets;
class Preferences;
struct CompatibilityAssessment;

// The "Evidence & Sources" section: why the engine reached its verdict for the shown Mac and
// target, source by source (Apple, OpenCore Legacy Patcher, Apple's security releases), the
// documented things to check, where the sources disagree, the technical details and the source
// documents. It follows the app model's Mac and assessment families and redraws once per turn of
// the event loop when what it shows changed, keeping the scroll position, the focused control
// and the technical details' disclosure; its only actions are the way back, the technical
// details and the source links.
class EvidenceView final : public PaneScrollArea
{
    Q_OBJECT

public:
    // Technical details start expanded or collapsed as `preferences` says now; later changes of
    // the preference wait for the next page.
    EvidenceView(AppModel &model, const Preferences &preferences, QWidget *parent = nullptr,
                 const EvidenceStyle &style = EvidenceStyle::standard());
    ~EvidenceView() override;

    [[nodiscard]] bool technicalExpanded() const { return m_technicalExpanded; }

private:
    struct Shown;

    [[nodiscard]] Shown snapshot() const;
    void rebuild(const Shown &shown);
    [[nodiscard]] QWidget *page(const CompatibilityAssessment &assessment);
    [[nodiscard]] QWidget *backControl();
    [[nodiscard]] QWidget *resultSection(const CompatibilityAssessment &assessment);
    [[nodiscard]] QWidget *findingsSection(const CompatibilityAssessment &assessment);
    [[nodiscard]] QWidget *conflictsSection(const CompatibilityAssessment &assessment);
    [[nodiscard]] QWidget *technicalSection(const CompatibilityAssessment &assessment);
    [[nodiscard]] QWidget *technicalCard(const CompatibilityAssessment &assessment);
    [[nodiscard]] QWidget *sourcesSection(const CompatibilityAssessment &assessment);
    // The content of a card, padded on every edge, to go on the grouped surface.
    [[nodiscard]] QWidget *cardContent(int spacing, QVBoxLayout *&layout) const;

    AppModel &m_model;
    const EvidenceStyle &m_style;
    bool m_technicalExpanded = false;
    std::unique_ptr<KeptWidgets> m_kept;
};

} // namespace corbelan

#pragma once

#include "design/Backdrop.h"
#include "models/AppSection.h"

#include <optional>

namespace corbelan {

class AppModel;
class CompactSectionBar;
class ManualEntrySheet;
class MacLibraryPresenter;
class ManualScenarioBanner;
class Preferences;
class ScreenBinding;
struct HardwareProfile;

// What the detail area's content shows, by the first rule that applies: the knowledge error
// while the engine failed, the loading screen while reading or without an assessment, else the
// selected section.
enum class DetailContent { KnowledgeError, Loading, Section };

[[nodiscard]] DetailContent detailContent(bool hasEngineError, bool scanning, bool hasAssessment);

// The content's identity: section, manual flag, model identifier and macOS version joined by
// "|", empty for a missing part. A change rebuilds the screen from its initial state.
[[nodiscard]] QString detailIdentityKey(AppSection section, bool manual, const std::optional<HardwareProfile> &profile);

// The right-hand side of the main window: the compact section bar while the sidebar is
// collapsed, the manual-scenario banner while a hand-entered Mac is shown, then the content.
// It follows the app model's Mac and assessment families, the engine error, the section and the
// sidebar, and redraws once per turn of the event loop; the content is made anew only when its
// kind or identity changed. It also presents the "Choose Another Mac" and My Macs sheets while
// the app model asks for them.
class DetailRootView final : public Backdrop
{
    Q_OBJECT

public:
    DetailRootView(AppModel &model, Preferences &preferences, QWidget *parent = nullptr);
    ~DetailRootView() override;

    [[nodiscard]] QWidget *content() const { return m_content; }
    [[nodiscard]] DetailContent contentKind() const { return m_kind; }
    [[nodiscard]] ManualEntrySheet *sheet() const { return m_sheet; }

private:
    struct Shown;

    [[nodiscard]] Shown snapshot() const;
    void draw(const Shown &shown);
    void replaceContent(DetailContent kind, const QString &key);
    void refreshSheet();

    AppModel &m_model;
    Preferences &m_preferences;
    CompactSectionBar *m_sectionBar = nullptr;
    ManualScenarioBanner *m_banner = nullptr;
    QWidget *m_content = nullptr;
    MacLibraryPresenter *m_libraryPresenter = nullptr;
    ManualEntrySheet *m_sheet = nullptr;
    ScreenBinding *m_binding = nullptr;
    DetailContent m_kind = DetailContent::Loading;
    QString m_contentKey;
};

} // namespace corbelan

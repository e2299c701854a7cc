#pragma once

#include "compat/engine/Release.h"
#include "design/GlyphMark.h"
#include "system/HardwareProfile.h"
#include "system/MacOSUpdateStatus.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace corbelan {

class NativeButton;
class Spinner;

// What the preparation controller knows of Software Update checks.
struct MacOSUpdateCheckState
{
    bool checking = false;
    // The last successful check, kept with the resource checks.
    std::optional<MacOSUpdateStatus> lastResult;
    // The last failed check.
    std::optional<MacOSUpdateStatus> failure;

    bool operator==(const MacOSUpdateCheckState &) const = default;
};

// Inside the verdict, when the target is the release the Mac runs already: the installed version
// and build, a button that asks Software Update (only when pressed) and the last answer with the
// links that go with it. Answers taken on another version or build are not shown. One
// accessibility container, "overview-installed".
class InstalledMacOSUpdates final : public QWidget
{
    Q_OBJECT

public:
    struct Actions
    {
        // Asks Software Update about the installed version and build; without it the check
        // button is disabled.
        std::function<void(const std::optional<QString> &version, const std::optional<QString> &build)> check;
        // Without it the link is disabled.
        std::function<void()> openSoftwareUpdate;
        // Opens a web page; ExternalLink::open when not given.
        std::function<void(const QString &address)> openLink;
    };

    // `unsupported`: the Mac runs macOS through OpenCore Legacy Patcher.
    InstalledMacOSUpdates(const HardwareProfile &profile, const QList<Release> &releases,
                          const std::optional<Release> &installedRelease, bool unsupported, Actions actions,
                          QWidget *parent = nullptr);

    void setCheckState(const MacOSUpdateCheckState &state);

    // The check button's title.
    [[nodiscard]] static QString checkTitle(bool checking, const std::optional<Release> &installedRelease);

private:
    void rebuildResult();
    void addLastResult(const MacOSUpdateStatus &result, const std::optional<QString> &prefix);
    void addNote(const QString &text, const QString &identifier);
    void addLine(Tone tone, GlyphMark mark, const QString &text);
    void addLinks(QWidget *first, QWidget *second);

    HardwareProfile m_profile;
    std::optional<Release> m_installedRelease;
    bool m_unsupported = false;
    Actions m_actions;
    MacOSUpdateCheckState m_state;
    Spinner *m_spinner = nullptr;
    NativeButton *m_check = nullptr;
    QVBoxLayout *m_result = nullptr;
};

} // namespace corbelan

#pragma once

#include "design/GlyphMark.h"
#include "design/InteractiveControl.h"
#include "kit/RecoveryUSBSummary.h"
#include "media/AppleFullInstaller.h"
#include "views/preparation/PaneContext.h"

#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace corbelan {

class NativeButton;

namespace PaneControls {

// "Guidance Reviewed ✓" while the stored review equals the current key.
[[nodiscard]] QString reviewButtonTitle(const std::optional<QString> &stored, const QString &currentKey);
// What pressing the review button stores: nothing when the current key was stored (the review
// is withdrawn), else the current key.
[[nodiscard]] std::optional<QString> toggledReview(const std::optional<QString> &stored, const QString &currentKey);
// "Mark Guidance Reviewed", enabled while the installation may be reviewed.
[[nodiscard]] NativeButton *reviewButton(const PreparationInputs &in, const PaneActions &actions,
                                         QWidget *parent = nullptr);

// "Choose USB…", enabled only with a local installer of the target.
[[nodiscard]] NativeButton *chooseUSBButton(const PreparationInputs &in, const PaneActions &actions,
                                            QWidget *parent = nullptr);

// "macOS <version> · <size>".
[[nodiscard]] QString alternativeInstallerTitle(const AppleFullInstaller &installer);
// One link per listed Apple installer of the target's major, newest first; each picks its version.
[[nodiscard]] QWidget *alternativeInstallerLinks(const QList<AppleFullInstaller> &installers,
                                                 PreparationViewState &view, const PaneActions &actions,
                                                 QWidget *parent = nullptr);

// One line per row of a drive's summary; an OpenCore row not checked reads "Not checked".
[[nodiscard]] QList<Fact> usbFindingLines(const RecoveryUSBSummary &summary);

// The area's title, its state's text and ", selected" for the selected area.
[[nodiscard]] QString railAccessibleName(PreparationArea area, PreparationState::AreaState state, bool selected);
// The glyph of an area state in the rail.
[[nodiscard]] GlyphMark railMark(PreparationState::AreaState state);
[[nodiscard]] Tone railTone(PreparationState::AreaState state);
// The rail's short area names ("Apps", not the full title).
[[nodiscard]] QString railName(PreparationArea area);

} // namespace PaneControls

// One button of the area rail: the short area name above its state glyph, in the link colour on
// an info-tinted fill while selected.
class AreaRailItem final : public InteractiveControl
{
    Q_OBJECT

public:
    AreaRailItem(PreparationArea area, PreparationState::AreaState state, bool selected, std::function<void()> action,
                 QWidget *parent = nullptr);

    [[nodiscard]] PreparationArea area() const { return m_area; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PreparationArea m_area;
    PreparationState::AreaState m_state;
    bool m_chosen;
};

} // namespace corbelan

#pragma once

#include "compat/engine/MacOSOption.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace corbelan {

class DisclosureButton;
class MacOSMap;

// "macOS for this Mac": the macOS map of the current releases and, when the engine also lists
// releases older than the installed one, an "Earlier versions" disclosure with one row each.
// Pressing a tile or a row selects its release. Each time the list is shown it opens the
// earlier versions by itself when the target is one of them, or when the Mac runs its release
// through OpenCore Legacy Patcher and an earlier release has a route; it never closes them.
class MacOSOptionsList final : public QWidget
{
    Q_OBJECT

public:
    MacOSOptionsList(const QList<MacOSOption> &options, std::optional<double> selected,
                     std::function<void(double)> select, QWidget *parent = nullptr);

    // Keeps whether the earlier versions are open.
    void setOptions(const QList<MacOSOption> &options, std::optional<double> selected);

    [[nodiscard]] bool showsEarlier() const { return m_showEarlier; }
    [[nodiscard]] MacOSMap *map() const { return m_map; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setShowEarlier(bool show);
    void openEarlierIfCalledFor();
    void rebuildEarlier();
    // The map's tiles take Tab before the disclosure under them, also after the map made new ones.
    void orderTabStops();
    [[nodiscard]] QList<MacOSOption> current() const;
    [[nodiscard]] QList<MacOSOption> earlier() const;

    QList<MacOSOption> m_options;
    std::optional<double> m_selected;
    std::function<void(double)> m_select;
    bool m_showEarlier = false;
    MacOSMap *m_map = nullptr;
    QVBoxLayout *m_earlierLayout = nullptr;
    DisclosureButton *m_disclosure = nullptr;
};

} // namespace corbelan

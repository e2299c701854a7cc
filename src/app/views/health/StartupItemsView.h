#pragma once

#include "health/StartupItem.h"
#include "models/FileReveal.h"
#include "models/HealthStatus.h"
#include "views/common/ControlAnswer.h"
#include "views/common/KeptWidgets.h"
#include "views/common/PaneScrollArea.h"
#include "views/health/HealthLinks.h"

#include <QSet>

class QVBoxLayout;

namespace corbelan {

class HealthModel;
class NativeButton;
class ScreenBinding;
class ThemedLabel;

// The Startup Items tab: the launch agents and daemons other apps installed, with a summary of
// four counts, the items grouped by where they run and, per item, details with buttons that
// reveal its file or app in the file manager. It only reads: it switches nothing off, and says
// so. It draws the health model's startup family through one binding and starts no scan itself
// except from Refresh. Whether Apple's items show and which rows are open live only as long as
// the page; the rows are built again only when the list, the Apple choice or an open row
// changes, and the focus stays on the control of the same name. Main thread.
class StartupItemsView final : public PaneScrollArea
{
    Q_OBJECT

public:
    StartupItemsView(HealthModel &health, HealthLinks links, RevealFile reveal, QWidget *parent = nullptr);

    [[nodiscard]] bool showsApple() const { return m_showApple; }
    [[nodiscard]] ScreenBinding *binding() const { return m_binding; }

private:
    struct Shown
    {
        StartupItemsStatus startup;
        bool showApple = false;
        QSet<QString> expanded;
        // What a reveal button could not do, said under it.
        std::optional<ControlAnswer> answer;

        bool operator==(const Shown &) const = default;
    };

    void draw(const Shown &shown);
    void drawBody(const std::optional<QList<StartupItem>> &items);
    void setShowApple(bool show);
    void toggle(const QString &id);
    // Shows `path` in the file manager for the control `control` and keeps what it answered.
    void reveal(const QString &control, const QString &path);
    [[nodiscard]] QWidget *revealButton(const QString &title, const QString &name, const StartupItem &item,
                                        const QString &path, QWidget *parent);
    [[nodiscard]] QWidget *header(QWidget *parent);
    [[nodiscard]] QWidget *readOnlyCallout(QWidget *parent);
    [[nodiscard]] QWidget *summaryStrip(const QList<StartupItem> &items, QWidget *parent) const;
    [[nodiscard]] QWidget *row(const StartupItem &item, QWidget *parent);
    [[nodiscard]] QWidget *details(const StartupItem &item, QWidget *parent);

    HealthModel &m_health;
    HealthLinks m_links;
    RevealFile m_reveal;
    bool m_showApple = false;
    // The rows whose details are open, by item id.
    QSet<QString> m_expanded;
    std::optional<ControlAnswer> m_answer;
    NativeButton *m_refresh = nullptr;
    ThemedLabel *m_checked = nullptr;
    ThemedLabel *m_settingsProblem = nullptr;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_body = nullptr;
    ScreenBinding *m_binding = nullptr;
    KeptWidgets m_kept{this};
    std::optional<Shown> m_shown;
};

} // namespace corbelan

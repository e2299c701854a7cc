#pragma once

#include "health/VitalsWarning.h"
#include "views/common/KeptWidgets.h"
#include "views/health/DashboardContent.h"
#include "views/health/HealthLinks.h"

#include <QScrollArea>

#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace corbelan {

class AppModel;
class DialGauge;
class HealthModel;
class ScreenBinding;
class SensorsFootnote;
class Sparkline;
class StatusChip;
class ThemedLabel;

// The Vitals tab: header with the live-state chip, status and warning callouts, the dial cluster,
// the instrument panels in one or two columns by width, then the busiest processes, alerts and
// the sensors footnote. It shows the models' published state and changes nothing itself.
//
// Two bindings draw it: the live one (health vitals and sessions: chip, callouts, dials) and the
// one of this Mac (the app model's reading and the health inventory: subtitle, This Mac panel);
// each panel binds itself. A redraw changes only the parts whose state changed and updates them
// in place: a warning's callout is kept per topic, so its disclosure and the focus stay. While
// the sampler's first reading is on its way the readings are not drawn, so the page never shows
// placeholders that the reading replaces a moment later.
class VitalsDashboard final : public QScrollArea
{
    Q_OBJECT

public:
    VitalsDashboard(AppModel &model, HealthModel &health, HealthLinks links = HealthLinks::system(),
                    QWidget *parent = nullptr);

    [[nodiscard]] bool isCompact() const { return m_compact; }
    [[nodiscard]] ScreenBinding *liveBinding() const { return m_live; }

    // What the live binding draws.
    struct Live
    {
        QString chip;
        std::optional<QString> message;
        QList<VitalsWarning> warnings;
        QList<DashboardContent::Dial> dials;
        bool compact = false;
        // The sampler runs and its first reading has not arrived: the readings are not drawn yet.
        bool waiting = false;

        bool operator==(const Live &) const = default;
    };

protected:
    bool event(QEvent *event) override;

private:
    void buildHeader(QVBoxLayout *column, QWidget *content);
    void buildPanels(QVBoxLayout *column, QWidget *content);
    void bindModels();
    [[nodiscard]] Live live() const;
    void drawLive(const Live &live);
    void drawChip(const QString &chip);
    void drawCallouts(const std::optional<QString> &message, const QList<VitalsWarning> &warnings);
    void drawCluster(const QList<DashboardContent::Dial> &dials, bool compact);
    void drawThisMac();
    void arrange(int width);

    AppModel &m_model;
    HealthModel &m_health;
    HealthLinks m_links;
    KeptWidgets m_kept{this};
    ScreenBinding *m_live = nullptr;
    ScreenBinding *m_thisMac = nullptr;
    std::optional<Live> m_shown;
    bool m_compact = false;
    bool m_firstReadingOverdue = false;
    // Everything below the header and its callouts: the dials and every panel.
    QWidget *m_readings = nullptr;
    ThemedLabel *m_subtitle = nullptr;
    QHBoxLayout *m_headerRow = nullptr;
    StatusChip *m_chip = nullptr;
    QVBoxLayout *m_callouts = nullptr;
    QVBoxLayout *m_thisMacAbove = nullptr;
    QVBoxLayout *m_thisMacBelow = nullptr;
    QWidget *m_cluster = nullptr;
    // The dials as drawn, with their history lines, in cluster order.
    QList<std::pair<DialGauge *, Sparkline *>> m_dials;
    QHBoxLayout *m_grid = nullptr;
    QList<QWidget *> m_panels; // processor, memory, thermal, storage, sleep, battery
    SensorsFootnote *m_footnote = nullptr;
};

} // namespace corbelan

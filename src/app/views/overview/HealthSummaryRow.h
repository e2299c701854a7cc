#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace corbelan {

class ThemedLabel;

// What the health row sums up: the title of the first warning above information level from the
// last time Vitals was open, and whether a performance session records.
struct HealthSummary
{
    std::optional<QString> notableWarning;
    bool recording = false;
    // The sensors this system was found to give beyond the processor, memory and storage
    // ("temperatures", "fans", "battery"); none before Vitals first looked.
    QStringList sensors;
    bool sensorsFound = false;

    bool operator==(const HealthSummary &) const = default;
};

// The one-line health summary of the overview with a button into Vitals. One accessibility
// container, "overview-health".
class HealthSummaryRow final : public QWidget
{
    Q_OBJECT

public:
    HealthSummaryRow(const HealthSummary &summary, std::function<void()> openVitals, QWidget *parent = nullptr);

    void setSummary(const HealthSummary &summary);

    // "Health: " and the warning; else the recording title while one records; else "Health".
    [[nodiscard]] static QString title(const HealthSummary &summary);
    [[nodiscard]] static QString subtitle(const HealthSummary &summary);

private:
    ThemedLabel *m_title = nullptr;
    ThemedLabel *m_subtitle = nullptr;
};

} // namespace corbelan

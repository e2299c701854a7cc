#include "views/overview/HealthSummaryRow.h"

#include "design/NativeButton.h"
#include "design/SurfacePanel.h"
#include "design/SymbolIcon.h"
#include "design/ThemedLabel.h"
#include "views/overview/OverviewStyles.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corbelan {

HealthSummaryRow::HealthSummaryRow(const HealthSummary &summary, std::function<void()> openVitals, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("overview-health"));
    const OverviewStyle &style = OverviewStyle::standard();

    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(Theme::Space::l, Theme::Space::l, Theme::Space::l, Theme::Space::l);
    row->setSpacing(Theme::Space::m);

    auto *icon = new SymbolIcon(QStringLiteral("waveform.path.ecg"), content);
    icon->setColor(Theme::Color::accent);
    row->addWidget(icon, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(style.identityNameSpacing);
    m_title = new ThemedLabel(QString(), Theme::Font::rowTitle(), Theme::Color::text, ThemedLabel::Wrap::On, content);
    m_subtitle = new ThemedLabel(QString(), Theme::Font::supporting(), Theme::Color::secondaryText,
                                 ThemedLabel::Wrap::On, content);
    m_subtitle->setObjectName(QStringLiteral("overview-health-subtitle"));
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    row->addSpacing(style.minimumGap);

    auto *button = new NativeButton(QStringLiteral("Open Vitals"), NativeButton::Role::Secondary,
                                    QStringLiteral("overview-open-health"), std::move(openVitals), content);
    row->addWidget(button, 0, Qt::AlignVCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(groupedSurface(content, this));
    setSummary(summary);
}

void HealthSummaryRow::setSummary(const HealthSummary &summary)
{
    m_title->setText(title(summary));
    m_subtitle->setText(subtitle(summary));
}

QString HealthSummaryRow::title(const HealthSummary &summary)
{
    if (summary.notableWarning)
        return QStringLiteral("Health: ") + *summary.notableWarning;
    if (summary.recording)
        return QStringLiteral("Health: recording a performance session");
    return QStringLiteral("Health");
}

QString HealthSummaryRow::subtitle(const HealthSummary &summary)
{
    if (summary.notableWarning)
        return QStringLiteral("From the last time Vitals was open. Open it for live readings.");
    // Only what this system was found to give: until Vitals has looked, the sensors are not promised.
    if (!summary.sensorsFound)
        return QStringLiteral("Live CPU, memory and storage for this Mac, and the sensors this system lets Tessary "
                              "read.");
    QStringList readings = QStringList{QStringLiteral("CPU"), QStringLiteral("memory")} + summary.sensors;
    return QStringLiteral("Live ") + readings.join(QStringLiteral(", ")) + QStringLiteral(" and storage for this Mac.");
}

} // namespace corbelan

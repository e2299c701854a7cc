#pragma once

#include "health/HealthLevel.h"
#include "views/health/instruments/InstrumentStyles.h"

#include <QWidget>

#include <optional>

namespace corbelan {

class InteractiveControl;
class ThemedLabel;

// A small "Why Tessary says this" button that unfolds the reasoning behind a warning or finding,
// prefixed by the severity's name. It starts closed each time it is created and keeps its state
// across updates of its explanation.
class WhyDisclosure final : public QWidget
{
    Q_OBJECT

public:
    WhyDisclosure(const QString &text, std::optional<HealthLevel> level, const QString &identifier,
                  QWidget *parent = nullptr, const WhyDisclosureStyle &style = WhyDisclosureStyle::standard());

    [[nodiscard]] bool isOpen() const { return m_open; }
    // Shows a new explanation, open or closed as it was.
    void setExplanation(const QString &text, std::optional<HealthLevel> level);
    [[nodiscard]] InteractiveControl *button() const { return m_button; }
    // The explanation as shown while open: "<level name>. <text>", or the text alone.
    [[nodiscard]] QString explanation() const;
    [[nodiscard]] static QString explanation(const QString &text, std::optional<HealthLevel> level);

private:
    void toggle();

    QString m_text;
    std::optional<HealthLevel> m_level;
    bool m_open = false;
    InteractiveControl *m_button = nullptr;
    ThemedLabel *m_explanation = nullptr;
};

} // namespace corbelan

#pragma once

#include "health/VitalsWarning.h"

#include <QWidget>

class QVBoxLayout;

namespace corbelan {

class Callout;
class ThemedLabel;
class WhyDisclosure;

// One live warning of the Vitals tab: the toned callout with the measurement, what the user can
// do and the "Why Tessary says this" disclosure. The dashboard keeps one per warning topic, so a
// new reading of the same warning changes its words in place and the disclosure stays open or
// closed, and keeps the focus, as the user left it.
class WarningCallout final : public QWidget
{
    Q_OBJECT

public:
    explicit WarningCallout(const VitalsWarning &warning, QWidget *parent = nullptr);

    [[nodiscard]] const VitalsWarning &warning() const { return m_warning; }
    void setWarning(const VitalsWarning &warning);
    [[nodiscard]] Callout *callout() const { return m_callout; }
    [[nodiscard]] WhyDisclosure *disclosure() const { return m_why; }

    // The disclosure's explanation of a warning of this confidence.
    [[nodiscard]] static QString whyText(Confidence confidence);

private:
    void place();

    VitalsWarning m_warning;
    QVBoxLayout *m_layout = nullptr;
    Callout *m_callout = nullptr;
    QWidget *m_actions = nullptr;
    ThemedLabel *m_nextStep = nullptr;
    WhyDisclosure *m_why = nullptr;
};

} // namespace corbelan

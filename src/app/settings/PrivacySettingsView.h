#pragma once

#include "design/Backdrop.h"

#include <functional>
#include <optional>

namespace corbelan {

class AppModel;
class Callout;
class NativeButton;
class ThemedLabel;

// "1 saved scenario", else the number and " saved scenarios" (zero included).
[[nodiscard]] QString savedScenarioText(qsizetype count);
// The confirmation's informative text for `count` saved scenarios.
[[nodiscard]] QString clearConfirmationText(qsizetype count);
// What a successful clear says: whether any file was removed.
[[nodiscard]] QString clearResultText(qsizetype removed);

// The Privacy pane: what the program reads, saves and sends, and the saved preparation answers
// with their count, a way to show their folder and a way to clear them after a confirmation.
class PrivacySettingsView final : public Backdrop
{
    Q_OBJECT

public:
    // Answers whether the user chose to clear; given the confirmation's informative text.
    using Confirmation = std::function<bool(const QString &informativeText)>;

    explicit PrivacySettingsView(AppModel &model, QWidget *parent = nullptr);

    // Replaces the confirmation alert (tests).
    void setConfirmation(Confirmation confirmation) { m_confirm = std::move(confirmation); }

    [[nodiscard]] qsizetype savedCount() const { return m_savedCount; }
    // Reads the count again from the answers store.
    void refreshCount();
    // Asks for confirmation, then clears; the outcome is shown and announced.
    void clearSavedPreparation();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showState();

    AppModel &m_model;
    Confirmation m_confirm;
    qsizetype m_savedCount = 0;
    std::optional<QString> m_result;
    std::optional<QString> m_failure;
    ThemedLabel *m_count = nullptr;
    NativeButton *m_reveal = nullptr;
    NativeButton *m_clear = nullptr;
    ThemedLabel *m_resultLabel = nullptr;
    Callout *m_failureCallout = nullptr;
    QWidget *m_outcome = nullptr;
};

} // namespace corbelan

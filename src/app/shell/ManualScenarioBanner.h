#pragma once

#include <QWidget>

#include <optional>

namespace corbelan {

class AppModel;
class NativeButton;
class ThemedLabel;

// The model identifier and macOS version of a hand-entered Mac as the banner shows them:
// "MacBookPro11,3 · macOS 12.7", with "No model" and "no macOS version" for missing parts.
[[nodiscard]] QString manualScenarioLine(const std::optional<QString> &modelIdentifier,
                                         const std::optional<QString> &osVersion);

// The strip above every screen while a hand-entered Mac is shown: what is shown, "Edit…" and,
// when this Mac was read, "Use This Mac".
class ManualScenarioBanner final : public QWidget
{
    Q_OBJECT

public:
    explicit ManualScenarioBanner(AppModel &model, QWidget *parent = nullptr);

    [[nodiscard]] ThemedLabel *scenarioLabel() const { return m_scenario; }
    [[nodiscard]] NativeButton *useThisMacButton() const { return m_useThisMac; }

private:
    void refresh();

    AppModel &m_model;
    ThemedLabel *m_scenario = nullptr;
    NativeButton *m_useThisMac = nullptr;
};

} // namespace corbelan

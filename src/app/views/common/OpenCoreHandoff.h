#pragma once

#include "design/Styles.h"

#include <QWidget>

#include <optional>

namespace corbelan {

class StatusChip;
class ThemedLabel;

// The block that hands the bootloader step over to OpenCore Legacy Patcher: a heading with a
// "Not verified" caution chip, one sentence on where OpenCore has to go, the menu path to follow
// in OCLP for the right Mac model, and the caller's actions. It draws no panel of its own.
class OpenCoreHandoff final : public QWidget
{
    Q_OBJECT

public:
    OpenCoreHandoff(const std::optional<QString> &modelID, const QString &identifier, bool externalUSBOnly = false,
                    QWidget *actions = nullptr, QWidget *parent = nullptr,
                    const OpenCoreHandoffStyle &style = OpenCoreHandoffStyle::standard());

    [[nodiscard]] static QString sentence(bool externalUSBOnly);
    [[nodiscard]] static QString steps(const std::optional<QString> &modelID, bool externalUSBOnly);

    [[nodiscard]] ThemedLabel *headingLabel() const { return m_heading; }
    [[nodiscard]] ThemedLabel *sentenceLabel() const { return m_sentence; }
    [[nodiscard]] ThemedLabel *stepsLabel() const { return m_steps; }
    [[nodiscard]] StatusChip *chip() const { return m_chip; }

private:
    ThemedLabel *m_heading = nullptr;
    StatusChip *m_chip = nullptr;
    ThemedLabel *m_sentence = nullptr;
    ThemedLabel *m_steps = nullptr;
};

} // namespace corbelan

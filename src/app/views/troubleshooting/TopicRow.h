#pragma once

#include "design/InteractiveControl.h"

namespace corbelan {

class ThemedLabel;

// One troubleshooting topic as a row that opens it: the title, "Includes a model note" under it
// when the advice carries one, and a "›" at the trailing side, on a rounded fill in the accent
// colour while the topic is open (the border colour while the pointer is over another row).
// Assistive technology reads one button named by the title, selected while the topic is open.
class TopicRow final : public InteractiveControl
{
    Q_OBJECT

public:
    TopicRow(const QString &title, bool modelNote, bool selected, const QString &identifierPrefix,
             std::function<void()> action, QWidget *parent = nullptr);

    [[nodiscard]] bool isSelected() const { return m_selected; }
    // The fill drawn now; transparent when the row is neither open nor under the pointer.
    [[nodiscard]] QColor fillColor() const;

    void describeAccessibleState(QAccessible::State &state) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_selected = false;
    ThemedLabel *m_title = nullptr;
    ThemedLabel *m_note = nullptr;
    ThemedLabel *m_chevron = nullptr;
};

} // namespace corbelan

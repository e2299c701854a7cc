#pragma once

#include "design/InteractiveControl.h"
#include "views/troubleshooting/TroubleshootingStyles.h"

namespace corbelan {

class ThemedLabel;

// One troubleshooting topic as a row that opens it: the title, "Includes a model note" under it
// when the advice carries one, and a "›" at the trailing side, on a rounded fill in the accent
// colour while the topic is open (the border colour while the pointer is over another row).
// Assistive technology reads one button named by the title, selected while the topic is open;
// the owner marks the open topic's row with setSelected().
class TopicRow final : public InteractiveControl
{
    Q_OBJECT

public:
    enum class Note { None, ModelNote };

    TopicRow(const QString &title, Note note, const QString &identifierPrefix, std::function<void()> action,
             QWidget *parent = nullptr, const TopicRowStyle &style = TopicRowStyle::standard());

    // The fill drawn now; transparent when the row is neither open nor under the pointer.
    [[nodiscard]] QColor fillColor() const;

protected:
    void onStateChanged() override;
    void paintEvent(QPaintEvent *event) override;

private:
    const TopicRowStyle &m_style;
    ThemedLabel *m_title = nullptr;
    ThemedLabel *m_note = nullptr;
    ThemedLabel *m_chevron = nullptr;
};

} // namespace corbelan

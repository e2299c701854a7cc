#pragma once

#include "design/GlyphMark.h"
#include "foundation/Tone.h"
#include "health/SessionFindings.h"
#include "views/health/workbench/OutlinedCard.h"

#include <functional>

namespace corbelan {

class InteractiveControl;

// The processes behind a stretch of work: name, share of the CPU work, peak memory.
class ContributorTable final : public QWidget
{
    Q_OBJECT

public:
    explicit ContributorTable(const QList<SessionContributor> &contributors, QWidget *parent = nullptr);

    // What assistive technology reads for a row: the share of CPU work, or else the peak memory.
    [[nodiscard]] static QString accessibleValue(const SessionContributor &contributor);
};

// One finding of a session's analysis: glyph, title and span, evidence, contributors, next steps
// and an optional explanation. Clicking the head runs `select`; a selected card is tinted, and
// changing the selection keeps the card, its open explanation included.
class FindingCard final : public OutlinedCard
{
    Q_OBJECT

public:
    struct Glyph
    {
        GlyphMark mark;
        Tone tone;

        bool operator==(const Glyph &) const = default;
    };
    [[nodiscard]] static Glyph glyph(const SessionFinding &finding);
    // "0:00–1:05"; none for kinds without a time of their own.
    [[nodiscard]] static std::optional<QString> span(const SessionFinding &finding);

    FindingCard(const SessionFinding &finding, bool selected, std::function<void()> select, QWidget *parent = nullptr);

    [[nodiscard]] InteractiveControl *head() const { return m_head; }
    [[nodiscard]] bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

private:
    InteractiveControl *m_head = nullptr;
    bool m_selected = false;
};

} // namespace corbelan

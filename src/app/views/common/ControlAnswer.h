#pragma once

#include <QString>

#include <optional>

namespace corbelan {

// What a control of a screen could not do, said beside it until that control is used again: the
// control's identifier and the sentence.
struct ControlAnswer
{
    QString control;
    QString text;

    bool operator==(const ControlAnswer &) const = default;
};

// Keeps in `kept` what `control` answered when used: its sentence, or nothing once it did what it
// was asked, clearing its own earlier answer only. Whether `kept` changed.
inline bool keepAnswer(std::optional<ControlAnswer> &kept, const QString &control, const std::optional<QString> &text)
{
    if (text) {
        const ControlAnswer next{control, *text};
        if (kept == next)
            return false;
        kept = next;
        return true;
    }
    if (!kept || kept->control != control)
        return false;
    kept.reset();
    return true;
}

} // namespace corbelan

#pragma once

#include <QString>

#include <optional>

namespace corbelan {

// What a control of a screen could not do, said beside it while the control shows the same thing
// and until it is used again: the control's identifier, what it acted on (a folder, a file) and the
// sentence. The control drawn for another thing (another kit, a new export) shows no answer.
struct ControlAnswer
{
    QString control;
    QString subject;
    QString text;

    bool operator==(const ControlAnswer &) const = default;
};

// Keeps in `kept` what `control` answered when used on `subject`: its sentence, or nothing once it
// did what it was asked, clearing its own earlier answer only. Whether `kept` changed.
inline bool keepAnswer(std::optional<ControlAnswer> &kept, const QString &control, const QString &subject,
                       const std::optional<QString> &text)
{
    if (text) {
        const ControlAnswer next{control, subject, *text};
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

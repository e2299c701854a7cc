#pragma once

#include <QString>

namespace corbelan {

// What a control of a screen could not do, said beside it until that control is used again: the
// control's identifier and the sentence.
struct ControlAnswer
{
    QString control;
    QString text;

    bool operator==(const ControlAnswer &) const = default;
};

} // namespace corbelan

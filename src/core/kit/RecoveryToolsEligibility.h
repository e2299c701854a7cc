#pragma once

#include <QString>

#include <optional>

namespace corbelan {

// The verdict on a USB volume as a recovery-kit destination.
struct RecoveryToolsEligibility
{
    enum class Kind {
        Unavailable, // the volume must not be used; `text` says why
        LowSpace,    // the volume is right but lacks room; `text` says how much is free
        Ready,
    };

    Kind kind = Kind::Ready;
    QString text; // empty for Ready

    [[nodiscard]] static RecoveryToolsEligibility unavailable(QString text) { return {Kind::Unavailable, text}; }
    [[nodiscard]] static RecoveryToolsEligibility lowSpace(QString text) { return {Kind::LowSpace, text}; }
    [[nodiscard]] static RecoveryToolsEligibility ready() { return {Kind::Ready, {}}; }

    [[nodiscard]] bool isReady() const { return kind == Kind::Ready; }
    // The text of Unavailable and LowSpace; nothing for Ready.
    [[nodiscard]] std::optional<QString> reason() const
    {
        return kind == Kind::Ready ? std::nullopt : std::optional<QString>(text);
    }

    bool operator==(const RecoveryToolsEligibility &) const = default;
};

} // namespace corbelan

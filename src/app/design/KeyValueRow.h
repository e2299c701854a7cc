#pragma once

#include "design/Styles.h"

#include <QWidget>

#include <optional>

namespace corbelan {

class ThemedLabel;

// A key in a fixed-width column and its selectable value beside it, so the values of
// consecutive rows line up; a long key wraps inside its column. The value carries the
// identifier (the empty one when none is given).
class KeyValueRow final : public QWidget
{
    Q_OBJECT

public:
    // How the value is set: in the body font, or monospaced for builds, versions and codes.
    enum class Text { Plain, Monospaced };

    KeyValueRow(const QString &key, const QString &value, Text text = Text::Plain,
                const std::optional<QString> &identifier = std::nullopt, QWidget *parent = nullptr,
                const KeyValueRowStyle &style = KeyValueRowStyle::standard());

    [[nodiscard]] ThemedLabel *keyLabel() const { return m_key; }
    [[nodiscard]] ThemedLabel *valueLabel() const { return m_value; }

private:
    ThemedLabel *m_key = nullptr;
    ThemedLabel *m_value = nullptr;
};

} // namespace corbelan

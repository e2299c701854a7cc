#pragma once

#include "foundation/Tone.h"

#include <QImage>
#include <QMap>
#include <QWidget>

namespace corbelan::testing {

// A page with every control, glyph and block of the design system, on the canvas colour, built
// for the gallery test and its screenshots. The widgets whose pixels the test checks are named.
class ControlGallery final : public QWidget
{
    Q_OBJECT

public:
    enum class Page { Controls, Glyphs, Blocks };

    explicit ControlGallery(Page page, QWidget *parent = nullptr);

    // `page` shown at its preferred size in the chosen appearance, as it is drawn on screen.
    [[nodiscard]] static QImage drawn(Page page, bool dark);
    // "controls", "glyphs" or "blocks".
    [[nodiscard]] static QString name(Page page);

    // A named widget of the page: "button-primary", "callout-caution", "glyph-check-positive" ...
    [[nodiscard]] QWidget *part(const QString &name) const { return m_parts.value(name); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *remember(const QString &name, QWidget *widget);
    void buildControls();
    void buildGlyphs();
    void buildBlocks();

    QMap<QString, QWidget *> m_parts;
};

[[nodiscard]] QString toneName(Tone tone);
inline constexpr Tone kAllTones[] = {Tone::Positive, Tone::Caution, Tone::Critical, Tone::Neutral, Tone::Info};

} // namespace corbelan::testing

#pragma once

#include "design/Styles.h"

#include <QWidget>

#include <optional>

namespace corbelan {

// The rounded card every group of content sits on. Without a tone it is the grouped surface
// (surface fill, border stroke); with a tone it is the toned panel (the tone's fill, except the
// pale warning surface for caution, and the tone's border). Content goes in its layout.
class SurfacePanel : public QWidget
{
    Q_OBJECT

public:
    explicit SurfacePanel(std::optional<Tone> tone = std::nullopt, QWidget *parent = nullptr,
                          const SurfaceStyle &style = SurfaceStyle::standard());

    [[nodiscard]] std::optional<Tone> tone() const { return m_tone; }
    void setTone(std::optional<Tone> tone);

    // The fill and border a surface of this tone is drawn with.
    [[nodiscard]] static DynamicColor fillFor(std::optional<Tone> tone, const SurfaceStyle &style);
    [[nodiscard]] static DynamicColor borderFor(std::optional<Tone> tone, const SurfaceStyle &style);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const SurfaceStyle &m_style;
    std::optional<Tone> m_tone;
};

// Wraps content in the grouped surface.
[[nodiscard]] SurfacePanel *groupedSurface(QWidget *content, QWidget *parent = nullptr);
// Wraps content in the toned panel of `tone`.
[[nodiscard]] SurfacePanel *tonePanel(QWidget *content, Tone tone, QWidget *parent = nullptr);

} // namespace corbelan

/*
 * Builds the three sets of measures used by the Health panels, the recording badge and the Health
 * frame. Each standard() fills one constant object from theme and instrument tokens plus a few
 * literal sizes, and hands out a reference to it. The view classes take that reference as a
 * default argument, and the panels and the badge keep it as a member instead of copying the
 * values.
 */
#include "views/health/HealthStyles.h"

#include "views/health/instruments/Instrument.h"

namespace corbelan {

const HealthPanelStyle &HealthPanelStyle::standard()
{
    // Built on the first call and kept until the program ends, so a stored reference stays valid.
    // Building it here rather than at namespace scope also delays the fonts until a view asks for
    // them, after the application object exists.
    static const HealthPanelStyle style{
        .noteFont = Theme::Font::supporting(),
        .noteColor = Theme::Color::secondaryText,
        .bodyFont = Theme::Font::body(),
        .textColor = Theme::Color::text,
        .secondaryText = Theme::Color::secondaryText,

        .legendSpacing = Theme::Space::m,
        .wiredOpacity = 0.55,

        .fanMeterHeight = 5,
        .fanRowSpacing = 4,

        .processMeterHeight = 5,
        .processSpacing = Theme::Space::m,
        .processNameMinimumWidth = 120,
        .processNameMaximumWidth = 260,
        .cpuColumnWidth = 52,
        .memoryColumnWidth = 72,
        .readingFont = Instrument::reading(),
        // The sampler keeps eight; six fit the panel beside its neighbours.
        .visibleProcesses = 6,

        .lineGlyphSize = 16,
        .lineGlyphDrop = 1,
        .lineSpacing = Theme::Space::m,
        .lineTextSpacing = 2,
        .lineTitleFont = Theme::Font::rowTitle(),
        .buttonSpacing = Theme::Space::s,

        .alertRowSpacing = Theme::Space::s,
        .temperatureMenuWidth = 90,

        .footnoteSpacing = 4,
        .footnoteTitleFont = Theme::Font::label(),
    };
    return style;
}

const RecordingBadgeStyle &RecordingBadgeStyle::standard()
{
    static const RecordingBadgeStyle style{
        .dotSize = 8,
        .spacing = 6,
        .horizontalPadding = 10,
        .verticalPadding = 4,
        .font = Theme::Font::label(),
        .textColor = Theme::Color::text,
        .dotColor = Theme::Color::tone(Tone::Critical),
        .fill = Theme::Color::toneFill(Tone::Critical),
        .focusRing = FocusRingStyle{Theme::Color::accent.withAlphas(0.5, 0.6), 2.0},
    };
    return style;
}

const HealthViewStyle &HealthViewStyle::standard()
{
    // The frame reads these while it is being constructed and keeps no reference to them.
    static const HealthViewStyle style{
        .tabSpacing = Theme::Space::m,
        .horizontalInset = Theme::Space::xl,
        .verticalInset = Theme::Space::s,
        .pickerMaximumWidth = 380,
    };
    return style;
}

} // namespace corbelan

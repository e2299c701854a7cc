#pragma once

#include "design/Styles.h"

#include <QFont>

namespace corbelan {

// The measures of the Health panels and frame, built from the theme and instrument tokens in
// HealthStyles.cpp; the panels hold no literals of their own.

struct HealthPanelStyle
{
    QFont noteFont;
    DynamicColor noteColor;
    QFont bodyFont;
    DynamicColor textColor;
    DynamicColor secondaryText;

    // Memory
    int legendSpacing = 0;
    qreal wiredOpacity = 0; // of the info tone, for wired memory

    // Fans
    qreal fanMeterHeight = 0;
    int fanRowSpacing = 0;

    // Processes
    qreal processMeterHeight = 0;
    int processSpacing = 0;
    int processNameMinimumWidth = 0;
    int processNameMaximumWidth = 0;
    int cpuColumnWidth = 0;
    int memoryColumnWidth = 0;
    QFont readingFont;
    int visibleProcesses = 0;

    // This Mac
    int lineGlyphSize = 0;
    int lineGlyphDrop = 0; // the glyph sits this much below the row's top
    int lineSpacing = 0;   // between the glyph and the texts
    int lineTextSpacing = 0;
    QFont lineTitleFont;
    int buttonSpacing = 0;

    // Alerts
    int alertRowSpacing = 0;
    int temperatureMenuWidth = 0;

    // Footnote
    int footnoteSpacing = 0;
    QFont footnoteTitleFont;

    [[nodiscard]] static const HealthPanelStyle &standard();
};

struct RecordingBadgeStyle
{
    qreal dotSize = 0;
    int spacing = 0;
    int horizontalPadding = 0;
    int verticalPadding = 0;
    QFont font;
    DynamicColor textColor;
    DynamicColor dotColor;
    DynamicColor fill;
    FocusRingStyle focusRing;

    [[nodiscard]] static const RecordingBadgeStyle &standard();
};

struct HealthViewStyle
{
    int tabSpacing = 0;
    int horizontalInset = 0;
    int verticalInset = 0;
    int pickerMaximumWidth = 0;

    [[nodiscard]] static const HealthViewStyle &standard();
};

} // namespace corbelan

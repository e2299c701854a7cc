#pragma once

namespace corbelan {

// The lengths of the Downloads page, the Apple installer progress block, the recovery-kit panel
// and the kit confirmation sheet that the theme's spacing tokens do not name.
struct DownloadsStyle
{
    int titleSpacing = 0;        // between a row title and its supporting line
    int installerIconSize = 0;   // an installer app's icon in "Already in Applications"
    int channelPaddingX = 0;     // the channel badge's horizontal padding
    int channelPaddingY = 0;     // and its vertical padding
    int channelRadius = 0;       // the badge's corner radius
    int downloadBarWidth = 0;    // a patcher download's bar
    int smallSpinner = 0;        // spinners beside a line of text
    int titleSpinner = 0;        // the spinner of the Apple download's title row
    int upstreamGlyph = 0;       // the glyph of an upstream release line
    int indeterminateHeight = 0; // the Apple download's sliding bar
    int messageGlyph = 0;        // the check beside a finished Apple download's message
    int rowGlyph = 0;            // a kit panel status row's glyph
    int rowGlyphColumn = 0;      // the column it sits in
    int rowDividerInset = 0;     // dividers between status rows start this far in
    int overviewGlyph = 0;       // "USB connected"
    int stepMarker = 0;          // the marker column of a kit job step
    int stepGlyph = 0;           // a done step's check
    int stepCircle = 0;          // a later step's empty circle
    int kitBarWidth = 0;         // the widest a kit job's bar grows
    int resultGlyph = 0;         // a one-line result
    int completionGlyph = 0;     // "Files verified"
    int nextGlyph = 0;           // a next-step line
    int failureGlyph = 0;        // a failed copy's cross
    int sheetWidth = 0;          // the kit confirmation sheet
    int brandMark = 0;           // the brand mark in its header

    [[nodiscard]] static const DownloadsStyle &standard();
};

} // namespace corbelan

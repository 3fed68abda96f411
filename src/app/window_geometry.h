#pragma once

// The main window's fixed geometry, in client pixels. The first y values hold with the
// banner shown; everything below the banner moves up by kBannerDrop when it is hidden.
namespace quorvel::geometry {

// Client sizes. On Windows the frame adds 6 and 35 pixels, giving the outer 670/416 by
// 635/555 of the design.
inline constexpr int kWideClient = 664;  // options area open
inline constexpr int kNarrowClient = 410;
inline constexpr int kTallClient = 600;  // banner shown
inline constexpr int kShortClient = 520;
inline constexpr int kBannerDrop = 80;

// Banner.
inline constexpr int kBannerLeft = 8;
inline constexpr int kBannerTop = 2;
inline constexpr int kBannerHeight = 80;
inline constexpr int kWideBannerWidth = 648;
inline constexpr int kNarrowBannerWidth = 393;
inline constexpr int kBannerLinesLeft = 428;
inline constexpr int kBannerLineTops[4] = {8, 26, 44, 63};

// The work area (readouts or chart) and the options area (five panels), side by side.
inline constexpr int kAreaTop = 88;
inline constexpr int kAreaHeight = 404;
inline constexpr int kWorkLeft = 8;
inline constexpr int kWorkWidth = 393;
inline constexpr int kOptionsLeft = 418;
inline constexpr int kOptionsWidth = 238;
// The options panels' buttons in the row, side by side over the options area.
inline constexpr int kPanelButtonWidth = 36;
inline constexpr int kPanelButtonGap = 4;

// The button row and the bottom strip with the web address.
inline constexpr int kButtonRowTop = 498;
inline constexpr int kButtonRowHeight = 48;
inline constexpr int kStripTop = 552;
inline constexpr int kStripLeft = 8;
inline constexpr int kStripHeight = 23;
inline constexpr int kStripWideWidth = 646;
inline constexpr int kStripNarrowWidth = 393;
inline constexpr int kWebLabelWideLeft = 219;
inline constexpr int kWebLabelNarrowLeft = 115;
inline constexpr int kWebLabelWidth = 158;

inline constexpr int kStatusBarHeight = 19;

// Readouts on DisplayPanel: slot n puts a readout's top edge at kReadoutTop + n * pitch, its
// caption label just above it.
inline constexpr int kReadoutLeft = 12;
inline constexpr int kReadoutTop = 24;
inline constexpr int kReadoutPitch = 97;
inline constexpr int kReadoutWidth = 365;
inline constexpr int kReadoutHeight = 70;
inline constexpr int kReadoutCaptionRise = 18;

// Option panel contents: the sub-panels of the module panel and their rows.
inline constexpr int kSubPanelRows[8] = {3, 30, 57, 84, 110, 138, 164, 192};
inline constexpr int kModuleRows[5] = {266, 292, 319, 347, 373};

}  // namespace quorvel::geometry

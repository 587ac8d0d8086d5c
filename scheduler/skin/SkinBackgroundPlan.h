#pragma once
// The list window's background as a list of drawing steps, decided without
// pixels: each layout piece with a bitmap is drawn at its target origin in
// the bitmap's own size, and where the target is larger the edges of the
// bitmap are stretched to fill it (last row below, last column to the
// right, last pixel in the corner).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "scheduler/skin/SkinStyle.h"

namespace quorvane::skin {

enum class BackgroundStep {
  DrawOwnSize,        // source rectangle copied 1:1 to target
  StretchLastRow,     // the bitmap's last row stretched down; white is transparent here
  StretchLastColumn,  // the bitmap's last column stretched to the right
  StretchLastPixel,   // the bitmap's bottom-right pixel stretched over the corner
};

struct BackgroundOp {
  BackgroundStep step = BackgroundStep::DrawOwnSize;
  std::string bitmap;
  SkinRect target;
  SkinRect source;  // in bitmap pixels
  bool operator==(const BackgroundOp&) const = default;
};

// The pixel size of a bitmap file, or nothing when it cannot be loaded
// (such a piece is not drawn).
using BitmapSizeOf = std::function<std::optional<SkinSize>(const std::string& path)>;

// The steps for a client area of width x height, in drawing order.
//
// Top level: top pieces at (0,0) with the full width and their own height
// (the full height when that is 0), bottom pieces against the bottom edge,
// fill pieces between the total height of the top pieces and that of the
// bottom pieces; left and right pieces are not drawn there.
//
// Nested pieces (a piece without a bitmap lays out its children in its
// own rectangle): top and bottom children are stacked inwards from their
// edges at full width, then left and right children take their own
// widths from the band that remains, then every fill child gets the rest.
// A height or width of 0 means "all that remains"; children beyond the
// room are cut to it. A bitmap larger than its target is cut to the target.
std::vector<BackgroundOp> PlanSkinBackground(const CSkinStyle& style, int width, int height,
                                             const BitmapSizeOf& sizeOf);

}  // namespace quorvane::skin

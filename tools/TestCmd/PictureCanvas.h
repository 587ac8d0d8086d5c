#pragma once
// Drawing into a YUV 4:2:0 picture with plain code: filled rectangles and
// text in a built-in 5x7 bitmap font, scaled by whole pixels. Enough to
// paint what a capture device would see of the simulated set-top box.

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane::tools::testcmd {

struct YuvColor {
  std::uint8_t y = 16, u = 128, v = 128;
};

inline constexpr YuvColor kBlack{16, 128, 128};
inline constexpr YuvColor kWhite{235, 128, 128};
inline constexpr YuvColor kGrey{126, 128, 128};
inline constexpr YuvColor kYellow{210, 16, 146};
inline constexpr YuvColor kDeepBlue{41, 190, 118};

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

// A view on the three planes of a YUV 4:2:0 picture (as an AVFrame of
// AV_PIX_FMT_YUV420P holds them); it owns nothing.
struct YuvImage {
  std::uint8_t* planes[3] = {};
  int strides[3] = {};
  int width = 0;
  int height = 0;
};

inline constexpr int kGlyphColumns = 5;
inline constexpr int kGlyphRows = 7;
// A character's advance is one column wider than its glyph.
inline constexpr int kGlyphAdvance = kGlyphColumns + 1;

// The glyph's rows, top first, five bits each (bit 4 leftmost). Lower-case
// letters take the capital's glyph; characters without one take '?'.
const std::uint8_t* GlyphRows(char c);

// Fills the part of `area` that lies inside the picture.
void FillRect(YuvImage& image, Rect area, YuvColor color);

// Width in pixels of `text` at `scale`.
int TextWidth(std::string_view text, int scale);

// Draws `text` with its top left corner at (x, y); pixels outside the
// picture are left out.
void DrawText(YuvImage& image, int x, int y, int scale, std::string_view text, YuvColor color);

// The longest prefix of `text` (in whole characters) that fits `width`
// pixels at `scale`.
std::string FitText(std::string_view text, int scale, int width);

}  // namespace quorvane::tools::testcmd

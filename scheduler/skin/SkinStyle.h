#pragma once
// The skin of the list window as read from its description file: the
// design size, the control records (where each control sits, how it
// follows the window's edges, its button faces and colours) and the
// layout pieces the background is drawn from. Bitmaps are kept as file
// paths; the views load the pixels.

#include <cstdint>
#include <string>
#include <vector>

namespace quorvane::skin {

struct SkinRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool operator==(const SkinRect&) const = default;
};

struct SkinPoint {
  int x = 0;
  int y = 0;
  bool operator==(const SkinPoint&) const = default;
};

struct SkinSize {
  int w = 0;
  int h = 0;
  bool operator==(const SkinSize&) const = default;
};

// A colour as the file format packs it: red | green << 8 | blue << 16.
using SkinColor = std::uint32_t;

// Components outside 0-255 are clamped, so a typo of 300 stays a full red
// rather than wrapping to a dark one.
SkinColor MakeSkinColor(int red, int green, int blue);
constexpr int SkinRed(SkinColor c) { return static_cast<int>(c & 0xFFu); }
constexpr int SkinGreen(SkinColor c) { return static_cast<int>((c >> 8) & 0xFFu); }
constexpr int SkinBlue(SkinColor c) { return static_cast<int>((c >> 16) & 0xFFu); }

// How a control follows the window when it is sized (the record's `fix`).
enum SkinFix : int {
  kFixNever = -1,      // never placed
  kFixKeep = 0,        // x and y stay
  kFixRight = 1,       // x follows the right edge
  kFixBottom = 2,      // y follows the bottom edge
  kFixRightBottom = 3, // both
  kFixGrow = 4,        // x and y stay, width and height grow with the window
};

struct SkinControl {
  int id = 0;  // the control's id in the window
  int x = 0;   // in design-size coordinates
  int y = 0;
  int w = 0;
  int h = 0;
  int fix = kFixKeep;
  std::string type;     // lower-cased ("button", ...)
  std::string tooltip;  // a key of section LAB
  // Bitmap files; empty when the record names none or the file is missing.
  std::string up;
  std::string down;
  std::string focus;
  std::string disable;
  SkinColor bgcolor = 0;
  SkinColor textcolor = 0;
};

enum class SkinAlign : int { Left = 0, Top = 1, Right = 2, Bottom = 3, Fill = 4 };

struct SkinPiece {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  std::string bitmap;  // empty: the piece draws its children instead
  SkinAlign align = SkinAlign::Fill;
  std::vector<SkinPiece> children;
};

class CSkinStyle {
 public:
  int minwidth = 0;  // the design size
  int minheight = 0;
  int maxwidth = 0;  // read, not used
  int maxheight = 0;
  // As written in the file ('\' or '/' separators).
  std::string imagepath;
  std::vector<SkinControl> controls;
  std::vector<SkinPiece> layouts;  // the top pieces, in file order

  // The first record of this control id, or nullptr.
  const SkinControl* Find(int id) const;
  bool Empty() const { return controls.empty() && layouts.empty(); }
};

}  // namespace quorvane::skin

/*
 * Turns a style's layout pieces into an ordered list of background drawing steps without touching
 * pixels. PlanSkinBackground places each top-level piece in the client area and hands it to a
 * Planner. The Planner emits bitmap steps for a piece with a bitmap, or recursively lays out the
 * children of a piece without one. Bitmap sizes come only from the caller's callback, and steps
 * collect in one vector taken at the end.
 */
#include "scheduler/skin/SkinBackgroundPlan.h"

#include <algorithm>

namespace quorvane::skin {
namespace {

class Planner {
 public:
  explicit Planner(const BitmapSizeOf& sizeOf) : sizeOf_(sizeOf) {}

  // Empty or negative targets give no steps. This also drops children squeezed to zero room and a
  // fill band whose height went negative.
  void DrawPiece(const SkinPiece& piece, const SkinRect& target) {
    if (target.w <= 0 || target.h <= 0) return;
    if (piece.bitmap.empty()) {
      DrawChildren(piece, target);
      return;
    }
    // An unset callback counts like an unloadable bitmap, so the piece is skipped.
    const std::optional<SkinSize> size = sizeOf_ ? sizeOf_(piece.bitmap) : std::nullopt;
    if (!size || size->w <= 0 || size->h <= 0) return;
    DrawBitmap(piece.bitmap, *size, target);
  }

  // Moves the steps out, so call it once, after every piece is drawn.
  std::vector<BackgroundOp> Take() { return std::move(ops_); }

 private:
  void Add(BackgroundStep step, const std::string& bitmap, SkinRect target, SkinRect source) {
    ops_.push_back({step, bitmap, target, source});
  }

  // Example: a 10x4 bitmap into a 30x20 target at the origin gives DrawOwnSize {0,0,10,4}. It then
  // stretches source row 3 over {0,4,10,16}, source column 9 over {10,0,20,4}, and pixel (9,3)
  // over {10,4,20,16}.
  void DrawBitmap(const std::string& bitmap, SkinSize size, const SkinRect& t) {
    const int dw = std::min(size.w, t.w);
    const int dh = std::min(size.h, t.h);
    Add(BackgroundStep::DrawOwnSize, bitmap, {t.x, t.y, dw, dh}, {0, 0, dw, dh});
    const bool taller = t.h > size.h;
    const bool wider = t.w > size.w;
    if (taller) {
      Add(BackgroundStep::StretchLastRow, bitmap, {t.x, t.y + size.h, dw, t.h - size.h}, {0, size.h - 1, dw, 1});
    }
    if (wider) {
      Add(BackgroundStep::StretchLastColumn, bitmap, {t.x + size.w, t.y, t.w - size.w, dh}, {size.w - 1, 0, 1, dh});
    }
    if (taller && wider) {
      Add(BackgroundStep::StretchLastPixel, bitmap, {t.x + size.w, t.y + size.h, t.w - size.w, t.h - size.h},
          {size.w - 1, size.h - 1, 1, 1});
    }
  }

  // Runs three passes, so list order matters only within a pass, and every fill child gets the
  // same remaining rectangle. Example: a 100x50 target with a top child of h 10 and a bottom child
  // of h 0 gives the bottom child the last 40 rows. A fill child then has zero height and is
  // skipped.
  void DrawChildren(const SkinPiece& piece, const SkinRect& target) {
    SkinRect room = target;
    for (const SkinPiece& child : piece.children) {
      if (child.align != SkinAlign::Top && child.align != SkinAlign::Bottom) continue;
      const int h = std::clamp(child.h == 0 ? room.h : child.h, 0, room.h);
      if (child.align == SkinAlign::Top) {
        DrawPiece(child, {room.x, room.y, room.w, h});
        room.y += h;
      } else {
        DrawPiece(child, {room.x, room.y + room.h - h, room.w, h});
      }
      room.h -= h;
    }
    for (const SkinPiece& child : piece.children) {
      if (child.align != SkinAlign::Left && child.align != SkinAlign::Right) continue;
      const int w = std::clamp(child.w == 0 ? room.w : child.w, 0, room.w);
      if (child.align == SkinAlign::Left) {
        DrawPiece(child, {room.x, room.y, w, room.h});
        room.x += w;
      } else {
        DrawPiece(child, {room.x + room.w - w, room.y, w, room.h});
      }
      room.w -= w;
    }
    for (const SkinPiece& child : piece.children) {
      if (child.align == SkinAlign::Fill) DrawPiece(child, room);
    }
  }

  const BitmapSizeOf& sizeOf_;
  std::vector<BackgroundOp> ops_;
};

int EffectiveTopHeight(const SkinPiece& piece, int height) { return piece.h == 0 ? height : piece.h; }

}  // namespace

// The totals are summed first, so fill pieces sit between the bands wherever they appear in the
// list, while every top piece starts at y 0. Example: height 245 with a top h 30 and a bottom h 20
// gives a fill piece {0,30,width,195}.
std::vector<BackgroundOp> PlanSkinBackground(const CSkinStyle& style, int width, int height,
                                             const BitmapSizeOf& sizeOf) {
  int topTotal = 0;
  int bottomTotal = 0;
  for (const SkinPiece& piece : style.layouts) {
    if (piece.align == SkinAlign::Top) topTotal += EffectiveTopHeight(piece, height);
    if (piece.align == SkinAlign::Bottom) bottomTotal += piece.h;
  }
  Planner planner(sizeOf);
  for (const SkinPiece& piece : style.layouts) {
    switch (piece.align) {
      case SkinAlign::Top:
        planner.DrawPiece(piece, {0, 0, width, EffectiveTopHeight(piece, height)});
        break;
      case SkinAlign::Bottom:
        planner.DrawPiece(piece, {0, height - piece.h, width, piece.h});
        break;
      case SkinAlign::Fill:
        planner.DrawPiece(piece, {0, topTotal, width, height - topTotal - bottomTotal});
        break;
      case SkinAlign::Left:
      case SkinAlign::Right:
        break;
    }
  }
  return planner.Take();
}

}  // namespace quorvane::skin

#pragma once
// The skin's bitmaps, each loaded once from the path the skin engine
// resolved. A file that cannot be loaded gives a null image (the element
// is then not drawn) and is reported once on the debug output.

#include <QImage>
#include <map>
#include <string>

#include "scheduler/skin/SkinBackgroundPlan.h"

namespace quorvane::ui {

class SkinImages {
 public:
  // Null for an empty path or an unloadable file.
  const QImage& Get(const std::string& path);

  // Pixel sizes for the background plan; only loadable bitmaps have one.
  skin::BitmapSizeOf SizeLookup();

 private:
  std::map<std::string, QImage> images_;
};

}  // namespace quorvane::ui

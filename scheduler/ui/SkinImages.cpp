/*
 * Caches skin bitmaps by path in a map and loads each path on its first request. A failed load
 * stores a null image, so the failure is logged once and the file is not tried again.
 */
#include "scheduler/ui/SkinImages.h"

#include "common/ui/SkinBitmap.h"
#include "platform/debug/DebugOutput.h"

namespace quorvane::ui {

const QImage& SkinImages::Get(const std::string& path) {
  static const QImage kNone;
  if (path.empty()) return kNone;
  const auto found = images_.find(path);
  if (found != images_.end()) return found->second;
  auto loaded = LoadSkinBitmap(path);
  if (!loaded) platform::DebugOutput("[Skin] bitmap not loaded: " + loaded.error().message);
  return images_.emplace(path, loaded ? std::move(*loaded) : QImage()).first->second;
}

skin::BitmapSizeOf SkinImages::SizeLookup() {
  // The lambda captures this, so it must not be used after the cache is destroyed.
  return [this](const std::string& path) -> std::optional<skin::SkinSize> {
    const QImage& image = Get(path);
    if (image.isNull()) return std::nullopt;
    return skin::SkinSize{image.width(), image.height()};
  };
}

}  // namespace quorvane::ui

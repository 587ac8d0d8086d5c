#pragma once
// Loading a skin bitmap from a file the user may control: only a regular
// file is read, never more than kMaxSkinBitmapBytes, and it must decode as
// a picture.

#include <QImage>
#include <cstddef>
#include <string>

#include "platform/base/Result.h"

namespace quorvane::ui {

// Far above any skin picture (605 x 485 at 32 bits is 1.2 MB).
inline constexpr std::size_t kMaxSkinBitmapBytes = 16u << 20;

platform::Result<QImage> LoadSkinBitmap(const std::string& path);

}  // namespace quorvane::ui

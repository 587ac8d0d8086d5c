#pragma once
// Reading a skin description file into a CSkinStyle.
//
// The file is read through the XML layer (a regular file only, at most
// kMaxSkinFileBytes). Bitmap names resolve against the application folder
// plus the style's imagepath; a name whose file is not there (or is not a
// regular file) leaves that bitmap empty, so the element is not drawn.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/base/Result.h"
#include "scheduler/skin/SkinStyle.h"

namespace quorvane::skin {

// The shipped description is a few kilobytes.
inline constexpr std::size_t kMaxSkinFileBytes = 1u << 20;
// Far above what a window has; reaching a limit ends the load with an error.
inline constexpr std::size_t kMaxSkinControls = 256;
inline constexpr std::size_t kMaxSkinPieces = 256;
inline constexpr int kMaxSkinPieceDepth = 8;

// The installed description of the list window, relative to the
// application folder.
inline constexpr std::string_view kScheduleSkinFile = "skin\\Harbor Mist\\schedule\\schedule.xml";

// Reads `skinFile` (relative to `appFolder`; '\' and '/' both separate)
// into `style`, which is cleared first. Fails when the file cannot be read
// as XML, when its root element is not `style`, or when a count or depth
// limit is reached; whatever was read before the failure stays in `style`.
platform::Status LoadSkinStyle(const std::string& appFolder, std::string_view skinFile, CSkinStyle& style);

// The decimal rule of the format: leading blanks, an optional sign and the
// leading digits; 0 when there are none. Values beyond int are clamped.
int SkinNumber(std::string_view text);

}  // namespace quorvane::skin

#pragma once
// Turning the table into files: every entry is drawn and checked against
// its row (size, format, key colour) before anything is written, so a
// drawing that does not match refuses the render with nothing written.

#include <QByteArray>
#include <QImage>
#include <string>
#include <vector>

#include "common/artwork/ArtworkTable.h"
#include "platform/base/Result.h"
#include "tools/artwork/Drawers.h"

namespace quorvane::artwork {

// The entry's picture, refused when it has no drawer or the drawing does
// not match its row.
platform::Result<QImage> DrawEntry(const ArtworkEntry& entry, const DrawerMap& drawers);

// The file's bytes: a 24-bit BMP for ".bmp", a 32-bit PNG for ".png".
platform::Result<QByteArray> EncodeEntry(const QImage& image, const ArtworkEntry& entry);

// Draws every entry into dataFolder (Data entries) and iconFolder (icon
// theme entries). Refuses a table with an entry no drawer draws, a drawer
// no entry asks for, or a path that would leave its folder.
platform::Status RenderAll(const std::vector<ArtworkEntry>& table, const DrawerMap& drawers,
                           const std::string& dataFolder, const std::string& iconFolder);

}  // namespace quorvane::artwork

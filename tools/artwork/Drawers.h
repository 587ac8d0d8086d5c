#pragma once
// The drawing of every table entry, by family. Each family adds a function
// per (program, resource) it draws; the renderer insists that the table and
// the drawers match one to one.

#include <QImage>
#include <functional>
#include <map>
#include <utility>

#include "common/artwork/ArtworkTable.h"

namespace quorvane::artwork {

using ArtworkKey = std::pair<ArtworkProgram, int>;
// Returns the finished picture: opaque for a bitmap (keyed pixels already
// in the key colour), with alpha for a PNG.
using DrawFunction = std::function<QImage(const ArtworkEntry&)>;
using DrawerMap = std::map<ArtworkKey, DrawFunction>;

void AddStatusIconDrawers(DrawerMap& drawers);     // list status icons, Advanced arrows, Info
void AddSkinDrawers(DrawerMap& drawers);           // list window bands and button faces
void AddWizardPictureDrawers(DrawerMap& drawers);  // 139, 288-302
void AddBannerDrawers(DrawerMap& drawers);         // 185 and the ten step sets
void AddKeypadDrawers(DrawerMap& drawers);         // 213-268, radio 210
void AddDialogDrawers(DrawerMap& drawers);         // message boxes, device list images
void AddIconDrawers(DrawerMap& drawers);           // desktop icons, tray icon

// Every family's drawers.
DrawerMap AllDrawers();

}  // namespace quorvane::artwork

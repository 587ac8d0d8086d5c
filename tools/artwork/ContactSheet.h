#pragma once
// One picture of all artwork for the documentation: each program's entries
// in table order, labelled with resource number and file name; keyed
// pixels show as a checkerboard, small pictures at twice their size.

#include <QImage>
#include <vector>

#include "common/artwork/ArtworkTable.h"
#include "platform/base/Result.h"
#include "tools/artwork/Drawers.h"

namespace quorvane::artwork {

platform::Result<QImage> ContactSheet(const std::vector<ArtworkEntry>& table, const DrawerMap& drawers);

}  // namespace quorvane::artwork

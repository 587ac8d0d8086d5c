/*
 * Builds one map from every family's drawers; if two families add the same key, the later family's
 * function replaces the earlier one.
 */
#include "tools/artwork/Drawers.h"

namespace quorvane::artwork {

DrawerMap AllDrawers() {
  DrawerMap drawers;
  AddStatusIconDrawers(drawers);
  AddSkinDrawers(drawers);
  AddWizardPictureDrawers(drawers);
  AddBannerDrawers(drawers);
  AddKeypadDrawers(drawers);
  AddDialogDrawers(drawers);
  AddIconDrawers(drawers);
  return drawers;
}

}  // namespace quorvane::artwork

/*
 * Finds a page's sheet position by a linear search of the dialog ids, which are listed in sheet
 * order.
 */
#include "wizard/sheet/WizardSheetData.h"

namespace quorvane::wizard {

std::optional<PageIndex> PageOfDialog(int dialogId) {
  for (int i = 0; i < kPageCount; ++i) {
    if (kPageDialogIds[i] == dialogId) return static_cast<PageIndex>(i);
  }
  return std::nullopt;
}

}  // namespace quorvane::wizard

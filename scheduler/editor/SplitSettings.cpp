/*
 * Tracks the split box, the chosen size and the MB edit. Each tick or choice change runs Update,
 * which rewrites the edit text, so a size typed for Custom is replaced at that point.
 */
#include "scheduler/editor/SplitSettings.h"

#include "scheduler/quality/EditInteger.h"

namespace quorvane::scheduler {

SplitSettings::SplitSettings(int splitfile, int splitsize) : scheduleSize_(splitsize) {
  if (splitfile != 0) {
    ticked_ = true;
    // Example: splitfile 1 with size 1000 selects Custom, and Update then shows 1000 in the edit.
    choice_ = splitsize == 650 ? kSplitCd : splitsize == 4096 ? kSplitDvd : kSplitCustom;
  }
  Update();
}

void SplitSettings::SetTicked(bool ticked) {
  ticked_ = ticked;
  Update();
}

void SplitSettings::Choose(int index) {
  if (index < 0 || index >= static_cast<int>(kSplitChoices.size())) return;
  choice_ = index;
  Update();
}

void SplitSettings::SetCustomText(std::string_view text) { sizeText_ = std::string(text); }

int SplitSettings::splitsize() const {
  if (!ticked_) return 0;
  const int preset = kSplitChoices[static_cast<std::size_t>(choice_)].megabytes;
  // Custom reads the typed text through EditInteger.
  return preset != 0 ? preset : EditInteger(sizeText_);
}

void SplitSettings::Update() {
  const int preset = kSplitChoices[static_cast<std::size_t>(choice_)].megabytes;
  const int shown = preset != 0 ? preset : scheduleSize_ != 0 ? scheduleSize_ : 4096;
  sizeText_ = std::to_string(shown);
}

}  // namespace quorvane::scheduler

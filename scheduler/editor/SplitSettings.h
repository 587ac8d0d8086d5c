#pragma once
// The "Split File Size" row: a box, a list of CD (650 MB), DVD (4096 MB)
// and Custom, and an edit with the size in MB that only Custom lets the
// user change.

#include <array>
#include <string>
#include <string_view>

namespace quorvane::scheduler {

struct SplitChoice {
  std::string_view key;  // language key, section LAB
  int megabytes;         // 0: Custom, the edit's value
};

inline constexpr std::array<SplitChoice, 3> kSplitChoices = {{
    {"LAB_CD", 650},
    {"LAB_DVD", 4096},
    {"LAB_CUSTOM", 0},
}};
inline constexpr int kSplitCd = 0;
inline constexpr int kSplitDvd = 1;
inline constexpr int kSplitCustom = 2;

class SplitSettings {
 public:
  // The schedule's splitfile and splitsize: a split schedule selects CD for
  // 650, DVD for 4096 and Custom for any other size; otherwise the box is
  // clear with DVD preselected.
  SplitSettings(int splitfile, int splitsize);

  void SetTicked(bool ticked);
  void Choose(int index);
  // The user typed into the MB edit.
  void SetCustomText(std::string_view text);

  bool ticked() const { return ticked_; }
  int choice() const { return choice_; }
  bool listEnabled() const { return ticked_; }
  bool sizeEnabled() const { return ticked_ && choice_ == kSplitCustom; }
  const std::string& sizeText() const { return sizeText_; }

  // What Save writes: splitfile and splitsize (0 and 0 when clear).
  int splitfile() const { return ticked_ ? 1 : 0; }
  int splitsize() const;

 private:
  // The MB edit shows the preset's size, or for Custom the schedule's own
  // size (4096 when it has none).
  void Update();

  int scheduleSize_;
  bool ticked_ = false;
  int choice_ = kSplitDvd;
  std::string sizeText_;
};

}  // namespace quorvane::scheduler

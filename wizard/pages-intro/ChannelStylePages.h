#pragma once
// The four questions about how the set-top box takes a channel number. The
// answers decide which special keys are learned and how the service types
// a channel number into the box.

#include "wizard/pages-intro/ChannelQuestionPage.h"

namespace quorvane::wizard {

// Does the box show channel numbers with a decimal point? `DisplayMode`.
class ConfirmDisplay final : public ChannelQuestionPage {
 public:
  ConfirmDisplay();
  PageIndex index() const override { return PageIndex::kConfirmDisplay; }

 protected:
  PageMove Commit(WizardSheetData& sheet) override;
};

// How many digits the box waits for: two, three or four. `Digital`.
class ConfirmDigit final : public ChannelQuestionPage {
 public:
  ConfirmDigit();
  PageIndex index() const override { return PageIndex::kConfirmDigit; }
  unsigned OnSetActive(WizardSheetData& sheet) override;
  // The sheet's `DisplayMode` when the page last became active. The
  // pictures do not depend on it.
  int displayMode() const { return displayMode_; }

 protected:
  // Only three-digit boxes are asked about channel 123.
  PageMove Commit(WizardSheetData& sheet) override;

 private:
  int displayMode_ = 0;
};

// Is channel 123 typed as 1 + 2 + 3 or with the +100 key? `HundredKey`.
class ConfirmDigit2 final : public ChannelQuestionPage {
 public:
  ConfirmDigit2();
  PageIndex index() const override { return PageIndex::kConfirmDigit2; }

 protected:
  PageMove Commit(WizardSheetData& sheet) override;
};

// Does the box need OK or Enter after the digits? `InputType`.
class ConfirmInput final : public ChannelQuestionPage {
 public:
  ConfirmInput();
  PageIndex index() const override { return PageIndex::kConfirmInput; }

 protected:
  PageMove Commit(WizardSheetData& sheet) override;
  // Back passes over the channel-123 question when it was not asked.
  PageMove Leave(WizardSheetData& sheet) override;
};

// `Digital` of a box that waits for three digits.
inline constexpr std::int32_t kThreeDigits = 1;

}  // namespace quorvane::wizard

#pragma once
// What the skinned message box shows and what it answers: one message in a
// given font height, Yes and No or OK alone, button texts from the language
// file, and the result the caller gets. Views only show this state and
// report how the box was closed.

#include <string>
#include <string_view>

#include "common/msgbox/MessageBoxVariant.h"

namespace quorvane {

class LanguageTable;

enum class MessageBoxMode {
  YesNo = 0,   // Yes and No shown, OK hidden
  OkOnly = 1,  // OK shown, Yes and No hidden
};

// Callers pass the mode as a number; 1 is OK alone, anything else asks Yes/No
// so that an unknown number can never hide the way to say no.
constexpr MessageBoxMode MessageBoxModeFromNumber(int mode) {
  return mode == 1 ? MessageBoxMode::OkOnly : MessageBoxMode::YesNo;
}

enum class MessageBoxButton { Yes, No, Ok };

// Every way the box can end.
enum class MessageBoxClose {
  Yes,
  No,
  Ok,
  Escape,         // the Esc key
  WindowManager,  // closed from outside (window manager, Alt+F4, close())
};

// The dialog results callers see; anything but kMessageBoxAccepted means "no".
inline constexpr int kMessageBoxAccepted = 1;
inline constexpr int kMessageBoxDeclined = 2;

class MessageBoxModel {
 public:
  static constexpr int kDefaultFontHeight = 20;
  // Font heights outside this range fall back to the default: a box whose
  // text cannot be read or does not fit helps nobody.
  static constexpr int kMinFontHeight = 6;
  static constexpr int kMaxFontHeight = 96;

  MessageBoxModel(MessageBoxVariant variant, MessageBoxMode mode);

  MessageBoxVariant variant() const { return variant_; }
  MessageBoxMode mode() const { return mode_; }
  const MessageBoxControls& controls() const { return controls_; }

  void SetText(std::string text, int fontHeight = kDefaultFontHeight);
  const std::string& text() const { return text_; }
  int fontHeight() const { return fontHeight_; }

  bool IsShown(MessageBoxButton button) const;
  int ControlId(MessageBoxButton button) const;

  // Reads LAB_YES, LAB_NO and LAB_OK (section "LAB") anew; until then, and
  // for each key the file lacks, the English texts apply.
  void LoadButtonTexts(const LanguageTable& table);
  const std::string& ButtonText(MessageBoxButton button) const;

  // Records how the box ended and returns the result for the caller: Yes or
  // OK accept (when the mode shows them), everything else declines.
  int Close(MessageBoxClose how);
  // The result of the last Close(); declined while the box is still open,
  // so a box that vanished without a close never reads as "yes".
  int result() const { return result_; }

  // The result a way of closing gives in this box's mode.
  int ResultOf(MessageBoxClose how) const;

 private:
  MessageBoxVariant variant_;
  MessageBoxMode mode_;
  MessageBoxControls controls_;
  std::string text_;
  int fontHeight_ = kDefaultFontHeight;
  std::string yesText_;
  std::string noText_;
  std::string okText_;
  int result_ = kMessageBoxDeclined;
};

}  // namespace quorvane

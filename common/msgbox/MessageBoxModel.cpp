/*
 * Holds everything the message box shows and answers. The button labels start as the English texts
 * from the key table and are replaced by language-file texts once LoadButtonTexts runs. SetText
 * clamps the font height, and Close stores the result that result() reports. Only the mode decides
 * which buttons IsShown reports, and ResultOf accepts only a close through a button that is shown.
 */
#include "common/msgbox/MessageBoxModel.h"

#include <utility>

#include "common/lang/LanguageKeyTable.h"
#include "common/lang/LanguageTable.h"

namespace quorvane {
namespace {

constexpr std::string_view kSection = "LAB";
constexpr std::string_view kYesKey = "LAB_YES";
constexpr std::string_view kNoKey = "LAB_NO";
constexpr std::string_view kOkKey = "LAB_OK";

// The English text the key table carries for a button key.
std::string EnglishText(std::string_view key) {
  // A key the table does not know gives the key itself, e.g. "LAB_OK", so a button label is never
  // empty.
  const LanguageKeyEntry* entry = FindLanguageKey(kSection, key);
  return entry != nullptr ? std::string(entry->english) : std::string(key);
}

}  // namespace

MessageBoxModel::MessageBoxModel(MessageBoxVariant variant, MessageBoxMode mode)
    : variant_(variant),
      mode_(mode),
      controls_(ControlsOf(variant)),
      yesText_(EnglishText(kYesKey)),
      noText_(EnglishText(kNoKey)),
      okText_(EnglishText(kOkKey)) {}

void MessageBoxModel::SetText(std::string text, int fontHeight) {
  text_ = std::move(text);
  // E.g. a height of 100 or 0 becomes 20, while 6 and 96 are kept as given.
  fontHeight_ = fontHeight >= kMinFontHeight && fontHeight <= kMaxFontHeight ? fontHeight : kDefaultFontHeight;
}

bool MessageBoxModel::IsShown(MessageBoxButton button) const {
  const bool ok = button == MessageBoxButton::Ok;
  return mode_ == MessageBoxMode::OkOnly ? ok : !ok;
}

int MessageBoxModel::ControlId(MessageBoxButton button) const {
  switch (button) {
    case MessageBoxButton::Yes:
      return controls_.yes;
    case MessageBoxButton::No:
      return controls_.no;
    case MessageBoxButton::Ok:
      break;
  }
  return controls_.ok;
}

void MessageBoxModel::LoadButtonTexts(const LanguageTable& table) {
  yesText_ = table.Lookup(kSection, kYesKey, EnglishText(kYesKey));
  noText_ = table.Lookup(kSection, kNoKey, EnglishText(kNoKey));
  okText_ = table.Lookup(kSection, kOkKey, EnglishText(kOkKey));
}

const std::string& MessageBoxModel::ButtonText(MessageBoxButton button) const {
  switch (button) {
    case MessageBoxButton::Yes:
      return yesText_;
    case MessageBoxButton::No:
      return noText_;
    case MessageBoxButton::Ok:
      break;
  }
  return okText_;
}

int MessageBoxModel::ResultOf(MessageBoxClose how) const {
  switch (how) {
    case MessageBoxClose::Yes:
      // Yes in an OkOnly box, or OK in a YesNo box, declines, since that button was never shown.
      return IsShown(MessageBoxButton::Yes) ? kMessageBoxAccepted : kMessageBoxDeclined;
    case MessageBoxClose::Ok:
      return IsShown(MessageBoxButton::Ok) ? kMessageBoxAccepted : kMessageBoxDeclined;
    case MessageBoxClose::No:
    case MessageBoxClose::Escape:
    case MessageBoxClose::WindowManager:
      break;
  }
  return kMessageBoxDeclined;
}

int MessageBoxModel::Close(MessageBoxClose how) {
  // Stored so that result() later gives the same number the view passes to done().
  result_ = ResultOf(how);
  return result_;
}

}  // namespace quorvane

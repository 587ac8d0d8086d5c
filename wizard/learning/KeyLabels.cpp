/*
 * Turns key positions into text for the learning page. Named keys take their language-table text,
 * and every other position is shown as "#" followed by its number. FillPlaceholder inserts such a
 * label into a message.
 */
#include "wizard/learning/KeyLabels.h"

#include "common/keydb/KeyList.h"

namespace quorvane::wizard {

namespace {

// Position 3, for example, gives "#3".
std::string DigitLabel(int position) { return "#" + std::to_string(position); }

}  // namespace

std::string KeyRowLabel(const LanguageTable& texts, int position) {
  switch (position) {
    case keydb::kKeyOk:
      return texts.Text("LAB", "LAB_OK");
    case keydb::kKeyPower:
      return texts.Text("LAB", "LAB_POWER");
    case keydb::kKeyHundred:
      return texts.Lookup("LAB", "LAB_ADD_100", "00");
    case keydb::kKeyDot:
      return texts.Text("LAB", "LAB_DOT");
    default:
      return DigitLabel(position);
  }
}

std::string KeyMessageLabel(const LanguageTable& texts, int position) {
  switch (position) {
    case keydb::kKeyOk:
      return texts.Text("LAB", "LAB_OK");
    case keydb::kKeyPower:
      return texts.Text("LAB", "LAB_POWER");
    case keydb::kKeyHundred:
      return texts.Text("LAB", "LAB_ADD_100");
    case keydb::kKeyDot:
      // In messages the dot key is a literal "." and is not looked up in the language table.
      return ".";
    default:
      return DigitLabel(position);
  }
}

std::string FillPlaceholder(std::string_view text, std::string_view value) {
  std::string filled(text);
  const auto at = filled.find("%s");
  // Only the first "%s" is replaced; for example "Key %s is taken %s" with "OK" gives "Key OK is
  // taken %s".
  if (at != std::string::npos) filled.replace(at, 2, value);
  return filled;
}

}  // namespace quorvane::wizard

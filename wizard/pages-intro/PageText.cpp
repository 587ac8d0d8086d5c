/*
 * Copies the text one character at a time, turning %% into % and each %s or %d into the next
 * value; for "%s has %d%%" with {"A"}, the result is "A has %d%" because the second place finds no
 * value left.
 */
#include "wizard/pages-intro/PageText.h"

namespace quorvane::wizard {

std::string FillPlaces(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string out;
  out.reserve(text.size());
  auto next = values.begin();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size()) {
      const char kind = text[i + 1];
      if (kind == '%') {
        out += '%';
        ++i;
        continue;
      }
      if ((kind == 's' || kind == 'd') && next != values.end()) {
        out += *next++;
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace quorvane::wizard

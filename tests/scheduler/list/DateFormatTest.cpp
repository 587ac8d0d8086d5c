/*
 * Checks how a locale's short-date pattern becomes the list's date pattern, and how a local time
 * is formatted with such a pattern.
 */
#include "scheduler/list/DateFormat.h"

#include <gtest/gtest.h>

namespace quorvane::scheduler {
namespace {

// Only exactly three non-empty parts split by "/" keep their order, as %#m, %#d and %Y: no leading
// zeros even for "dd", and a four-digit year even for "yy". Anything else falls back to %Y/%m/%d.
TEST(DateFormatTest, PatternFromTheLocalesShortDate) {
  const struct {
    const char* shortDate;
    const char* pattern;
  } cases[] = {
      {"M/d/yyyy", "%#m/%#d/%Y"},
      {"dd/MM/yy", "%#d/%#m/%Y"},
      {"yyyy/MM/dd", "%Y/%#m/%#d"},
      {"M/d/yy", "%#m/%#d/%Y"},
      {"dd.MM.yyyy", "%Y/%m/%d"},   // no "/" separators
      {"yyyy-MM-dd", "%Y/%m/%d"},
      {"d/M", "%Y/%m/%d"},          // only one "/"
      {"d/M/y/y", "%Y/%m/%d"},      // three
      {"d//y", "%Y/%m/%d"},         // an empty part
      {"", "%Y/%m/%d"},
      {"dddddddddd/MMMMMMMMMM/yy", "%Y/%m/%d"},  // longer than the locale gives
  };
  for (const auto& c : cases) EXPECT_EQ(ListDatePattern(c.shortDate), c.pattern) << c.shortDate;
}

// "#" drops the leading zero, as 9 and 7 show against 09 and 07, and "%%" gives one "%".
TEST(DateFormatTest, FormatsFieldsWithAndWithoutLeadingZeros) {
  const platform::LocalDateTime time{2025, 1, 3, 9, 7, 5};
  const struct {
    const char* pattern;
    const char* text;
  } cases[] = {
      {"%#m/%#d/%Y %H:%M:%S", "1/3/2025 09:07:05"},
      {"%Y/%m/%d %H:%M", "2025/01/03 09:07"},
      {"%#H.%#M", "9.7"},
      {"100%% %q %#q", "100% %q %#q"},  // unknown fields stay as written
      {"trailing %", "trailing %"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.pattern, time), c.text) << c.pattern;
}

}  // namespace
}  // namespace quorvane::scheduler

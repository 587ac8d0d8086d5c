/*
 * Builds the schedule list's date pattern from a short date pattern and formats times with it.
 * ListDatePattern maps each of the three "/"-separated parts to one field by its first letter. Any
 * pattern it cannot map falls back to year/month/day. FormatDateTime then expands the fields from
 * a local date and time, and FormatLocalTime first converts seconds since the epoch through the
 * platform's local-time conversion.
 */
#include "scheduler/list/DateFormat.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "platform/locale/UserLocale.h"

namespace quorvane::scheduler {

namespace {

constexpr std::size_t kMaxPatternChars = 19;
constexpr char kFallbackPattern[] = "%Y/%m/%d";

}  // namespace

std::string ListDatePattern(std::string_view shortDatePattern) {
  if (shortDatePattern.size() > kMaxPatternChars) return kFallbackPattern;
  std::string lower(shortDatePattern);
  // Lower-casing lets "MM", "mm" and "M" all map to the month, and "yy" and "yyyy" both map to the
  // four-digit year.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t slash = lower.find('/', from);
    // On the last part, slash is npos and the substring runs to the end. Example: "d/m/y" gives
    // "d", "m" and "y".
    parts.push_back(lower.substr(from, slash - from));
    if (slash == std::string::npos) break;
    from = slash + 1;
  }
  // Both "dd.MM.yyyy" (one part) and "a/b/c/d" (four parts) fall back.
  if (parts.size() != 3) return kFallbackPattern;
  std::string pattern;
  for (const std::string& part : parts) {
    if (part.empty()) return kFallbackPattern;
    if (!pattern.empty()) pattern += '/';
    switch (part.front()) {
      case 'y': pattern += "%Y"; break;
      case 'd': pattern += "%#d"; break;
      case 'm': pattern += "%#m"; break;
      // Any other first letter becomes a field FormatDateTime does not know. Example: "g" gives
      // "%g", which is then copied as written.
      default: pattern += '%'; pattern += part.front(); break;
    }
  }
  return pattern;
}

std::string UserListDatePattern() { return ListDatePattern(platform::UserShortDatePattern()); }

std::string FormatDateTime(std::string_view pattern, const platform::LocalDateTime& time) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // A lone '%' at the end of the pattern is copied as is.
    if (pattern[i] != '%' || i + 1 == pattern.size()) {
      out += pattern[i];
      continue;
    }
    bool noPadding = false;
    char field = pattern[++i];
    // A '#' at the very end is not a flag. It falls to the default case and comes out as "%#".
    if (field == '#' && i + 1 < pattern.size()) {
      noPadding = true;
      field = pattern[++i];
    }
    int value = 0;
    int width = 2;
    switch (field) {
      case 'Y': value = time.year; width = 4; break;
      case 'm': value = time.month; break;
      case 'd': value = time.day; break;
      case 'H': value = time.hour; break;
      case 'M': value = time.minute; break;
      case 'S': value = time.second; break;
      case '%': out += '%'; continue;
      default:
        // Not a field this format knows: kept as written.
        out += '%';
        if (noPadding) out += '#';
        out += field;
        continue;
    }
    char digits[16];
    // The "#" flag gives width 1, which prints no leading zero. Example: month 3 prints "03" with
    // "%m" and "3" with "%#m", and year 2024 prints "2024" with "%Y".
    std::snprintf(digits, sizeof digits, "%0*d", noPadding ? 1 : width, value);
    out += digits;
  }
  return out;
}

std::string FormatLocalTime(std::string_view pattern, std::int64_t secondsSinceEpoch) {
  return FormatDateTime(pattern, platform::ToLocal(secondsSinceEpoch));
}

}  // namespace quorvane::scheduler

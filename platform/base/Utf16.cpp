/*
 * Converts text between the suite's UTF-8 and UTF-16, validates and case-folds UTF-8, and reads
 * code page 1252 bytes. DecodeUtf8 is the one decoder every UTF-8 reader here goes through: it
 * consumes one code point or, on a bad sequence, exactly one byte. Depending on the caller, that
 * byte is then counted, replaced with U+FFFD, copied through or rejected. Folding applies ICU's
 * default simple case folding to one code point at a time.
 */
#include "platform/base/Utf16.h"

#include <unicode/uchar.h>

#include <cstdint>

namespace quorvane::platform {
namespace {

// U+FFFD, written in place of each undecodable byte or lone surrogate.
constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

bool DecodeUtf8(std::string_view text, std::size_t& i, char32_t& cp) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t b0 = byte(i);
  std::size_t need = 0;
  char32_t min = 0;
  // The lead byte picks the length: 110xxxxx takes one continuation byte, 1110xxxx two, 11110xxx
  // three; a stray continuation byte or a byte from 0xF8 up fails.
  if (b0 < 0x80) {
    cp = b0;
    ++i;
    return true;
  } else if ((b0 & 0xE0) == 0xC0) {
    need = 1, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    need = 2, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    need = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++i;
    return false;
  }
  // The last continuation byte sits at i + need, so that index must lie inside the text; a
  // sequence cut short at the end fails here.
  if (i + need >= text.size()) {
    ++i;
    return false;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return false;
    }
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Refuses overlong forms (0xC0 0x80 decodes to 0, below min 0x80), values past U+10FFFF and
  // UTF-16 surrogates.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return false;
  }
  i += need + 1;
  return true;
}

namespace {

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::size_t Utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    // Code points from U+10000 need a surrogate pair; everything else, including each bad byte,
    // needs one unit.
    units += (DecodeUtf8(utf8, i, cp) && cp >= 0x10000) ? 2 : 1;
  }
  return units;
}

std::u16string ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    if (!DecodeUtf8(utf8, i, cp)) cp = kReplacement;
    if (cp >= 0x10000) {
      // Surrogate pair: U+1F600 minus 0x10000 is 0xF600, giving 0xD83D and 0xDE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t cp = utf16[i];
    // A high surrogate combines only with a low one right after it; any other surrogate becomes
    // U+FFFD.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    if (!DecodeUtf8(text, i, cp)) return false;
  }
  return true;
}

std::string FoldCase(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t start = i;
    char32_t cp = 0;
    // Undecodable bytes are copied unchanged rather than replaced, so folding never alters invalid
    // input.
    if (!DecodeUtf8(utf8, i, cp)) {
      out.append(utf8.substr(start, i - start));
      continue;
    }
    AppendUtf8(out, static_cast<char32_t>(u_foldCase(static_cast<UChar32>(cp), U_FOLD_CASE_DEFAULT)));
  }
  return out;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) { return FoldCase(a) == FoldCase(b); }

namespace {
// Code points of the bytes 0x80..0x9F.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::u16string units;
  units.reserve(bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    // Only 0x80..0x9F go through the table; every other byte becomes the code point of the same
    // value.
    units += (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : static_cast<char16_t>(b);
  }
  return ToUtf8(units);
}

}  // namespace quorvane::platform

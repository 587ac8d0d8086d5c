/*
 * Turns the argument list into RecordingOptions. Arguments are first expanded: one holding several
 * known options separated by blanks is split by SplitCommandLine, which follows the Windows rules
 * for backslashes and double quotes. Each token must then be -name:value, with the name matched
 * case-insensitively. Every option but startr2 may appear at most once, numbers are range-checked,
 * and -startr2, -limit and -folder are required.
 */
#include "tools/TestCmd/RecordingCommandLine.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <set>

#include "platform/base/Utf16.h"

namespace quorvane::tools::testcmd {

namespace {

using platform::MakeError;
using platform::Result;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string Unquoted(std::string value) {
  // Only one enclosing pair of quotes is stripped: "\"x\"" gives x, while a lone "\"" stays as it
  // is.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') return value.substr(1, value.size() - 2);
  return value;
}

bool EndsWithTs(const std::string& text) {
  return text.size() >= 3 && platform::EqualsIgnoringCase(text.substr(text.size() - 3), ".ts");
}

std::string Lower(std::string text) {
  // ASCII letters only; other bytes pass unchanged, so the result does not depend on the locale.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  return text;
}

Result<std::int64_t> Integer(const std::string& option, const std::string& value, std::int64_t low,
                             std::int64_t high) {
  std::int64_t number = 0;
  const char* end = value.data() + value.size();
  // from_chars takes a leading minus but no plus sign or blank. The value must be used up
  // completely, so "12s" stops before the end and is refused, and a number too big for int64 gives
  // an error code.
  const auto [stop, error] = std::from_chars(value.data(), end, number);
  if (value.empty() || error != std::errc() || stop != end) {
    return MakeError("option -" + option + " needs a whole number, not \"" + value + "\"");
  }
  if (number < low || number > high) {
    return MakeError("option -" + option + " must lie between " + std::to_string(low) + " and " +
                     std::to_string(high) + ", not " + value);
  }
  return number;
}

// Lower-case names a token may carry; an argument is split only when every part names one of
// these.
constexpr const char* kOptionNames[] = {"startr2", "limit", "vinput", "cbr", "vbaver",
                                        "aoutfmt", "abindex", "splitsize", "folder"};

std::string OptionName(const std::string& token) {
  // The name lies between the dash and the first colon, or is the whole rest when there is no
  // colon: "-Limit:30" gives "limit".
  const std::size_t colon = token.find(':');
  return Lower(token.substr(1, colon == std::string::npos ? std::string::npos : colon - 1));
}

bool IsKnownOption(const std::string& token) {
  if (token.size() < 2 || token.front() != '-') return false;
  const std::string name = OptionName(token);
  return std::any_of(std::begin(kOptionNames), std::end(kOptionNames),
                     [&](const char* known) { return name == known; });
}

// An argument that holds several options (a command line passed whole)
// becomes those options; one option whose value has a blank
// ("-startr2:My Show.ts") stays as it is.
void AppendExpanded(const std::string& arg, std::vector<std::string>& tokens) {
  if (std::any_of(arg.begin(), arg.end(), IsBlank)) {
    std::vector<std::string> split = SplitCommandLine(arg);
    // Example: "-limit:30 -folder:/tmp" splits into two known options and both are taken. For
    // "-startr2:My Show.ts" the part "Show.ts" has no dash, so the argument stays whole.
    if (split.size() > 1 && std::all_of(split.begin(), split.end(), IsKnownOption)) {
      for (std::string& piece : split) tokens.push_back(std::move(piece));
      return;
    }
  }
  tokens.push_back(arg);
}

constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();
constexpr std::int64_t kIntMin = std::numeric_limits<int>::min();

}  // namespace

// An argument exists once any character or quote has been seen, so a bare pair of quotes yields an
// empty argument, while runs of blanks yield nothing.
std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  std::string current;
  bool inArgument = false;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size();) {
    const char c = line[i];
    // Backslashes are literal unless a double quote follows them. Then each pair gives one
    // backslash, and an odd one left over escapes the quote: three backslashes and a quote give
    // one backslash and a literal quote.
    if (c == '\\') {
      std::size_t slashes = 0;
      while (i < line.size() && line[i] == '\\') {
        ++slashes;
        ++i;
      }
      inArgument = true;
      if (i < line.size() && line[i] == '"') {
        current.append(slashes / 2, '\\');
        if (slashes % 2 == 1) {
          current.push_back('"');
          ++i;
        }
      } else {
        current.append(slashes, '\\');
      }
      continue;
    }
    if (c == '"') {
      inArgument = true;
      // Inside quotes, two quotes in a row give one literal quote and leave quoting on.
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        current.push_back('"');
        i += 2;
        continue;
      }
      quoted = !quoted;
      ++i;
      continue;
    }
    if (IsBlank(c) && !quoted) {
      if (inArgument) args.push_back(std::move(current));
      current.clear();
      inArgument = false;
      ++i;
      continue;
    }
    current.push_back(c);
    inArgument = true;
    ++i;
  }
  if (inArgument) args.push_back(std::move(current));
  return args;
}

Result<RecordingOptions> ParseRecordingCommandLine(const std::vector<std::string>& args) {
  std::vector<std::string> tokens;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // The first argument is taken as the program's path unless it starts with a dash; an empty
    // first argument is skipped as well.
    if (i == 0 && (args[0].empty() || args[0].front() != '-')) continue;  // the program's path
    AppendExpanded(args[i], tokens);
  }
  if (tokens.empty()) return MakeError("no options given");

  RecordingOptions options;
  bool haveName = false, haveLimit = false, haveFolder = false;
  std::set<std::string> seen;
  for (const std::string& token : tokens) {
    if (token.size() < 2 || token.front() != '-') return MakeError("unexpected argument \"" + token + "\"");
    const std::size_t colon = token.find(':');
    const std::string option = OptionName(token);
    // A known name without a colon, such as "-limit", is still refused.
    if (colon == std::string::npos) return MakeError("option -" + option + " needs a value (-" + option + ":...)");
    const std::string value = Unquoted(token.substr(colon + 1));
    // startr2 is left out of the duplicate check, so a later -startr2 replaces the earlier name.
    if (option != "startr2" && !seen.insert(option).second) return MakeError("option -" + option + " given twice");

    if (option == "startr2") {
      // A trailing ".ts" in any case is dropped and slashes become underscores: "news/Day.TS"
      // gives the name "news_Day", which holds no slash.
      std::string name = EndsWithTs(value) ? value.substr(0, value.size() - 3) : value;
      std::replace(name.begin(), name.end(), '/', '_');
      options.name = std::move(name);
      haveName = true;
    } else if (option == "limit") {
      auto n = Integer(option, value, 0, kIntMax);
      if (!n) return n.error();
      options.limitSeconds = *n;
      haveLimit = true;
    } else if (option == "vinput") {
      auto n = Integer(option, value, kIntMin, kIntMax);
      if (!n) return n.error();
      options.videoInput = static_cast<int>(*n);
    } else if (option == "cbr") {
      auto n = Integer(option, value, 0, 1);
      if (!n) return n.error();
      options.constantBitRate = *n == 1;
    } else if (option == "vbaver") {
      auto n = Integer(option, value, 1, kMaxVideoKbps);
      if (!n) return n.error();
      options.videoKbps = *n;
    } else if (option == "aoutfmt") {
      auto n = Integer(option, value, kIntMin, kIntMax);
      if (!n) return n.error();
      options.audioFormat = static_cast<int>(*n);
    } else if (option == "abindex") {
      auto n = Integer(option, value, kIntMin, kIntMax);
      if (!n) return n.error();
      options.audioBitRateIndex = static_cast<int>(*n);
    } else if (option == "splitsize") {
      auto n = Integer(option, value, 0, std::numeric_limits<std::int64_t>::max());
      if (!n) return n.error();
      options.splitBytes = *n;
    } else if (option == "folder") {
      // Refuses "-folder:" and a pair of empty quotes, which is empty once unquoted.
      if (value.empty()) return MakeError("option -folder needs a folder");
      options.folder = value;
      haveFolder = true;
    } else {
      // Reached by a token with a colon whose name is none of the above, such as "-foo:1".
      return MakeError("unknown option -" + option);
    }
  }
  // Checked only after every token, so a bad token is reported before a missing option.
  if (!haveName) return MakeError("missing option -startr2:\"<name>.ts\"");
  if (!haveLimit) return MakeError("missing option -limit:<seconds>");
  if (!haveFolder) return MakeError("missing option -folder:\"<folder>\"");
  return options;
}

std::string_view RecordingUsage() {
  return "usage: TestCmd -startr2:\"<name>.ts\" -limit:<seconds> -folder:\"<folder>\" [options]\n"
         "  -startr2:\"<name>.ts\"  recording name (the last one given counts)\n"
         "  -limit:<seconds>       length of the recording (0 or more)\n"
         "  -folder:\"<folder>\"     folder of the recording (created when missing)\n"
         "  -vbaver:<kbit/s>       average MPEG-2 video bit rate (default 8000)\n"
         "  -cbr:<0|1>             1 constant video bit rate, 0 variable (0.6 to 1.4 times the average)\n"
         "  -abindex:<code>        MPEG-1 Layer II audio rate: 1, 2, 4, ... 512 = 64, 96, 112, 128, 160,\n"
         "                         192, 224, 256, 320, 384 kbit/s\n"
         "  -vinput:<n>            video input of the capture device (1 Composite, 2 S-Video, 4 YPbPr)\n"
         "  -splitsize:<bytes>     new piece at the first key picture after this many bytes (0: no split)\n"
         "  -aoutfmt:<n>           logged only\n"
         "test switches: --test-pattern (record a test pattern), --no-pacing (generate faster than real time)\n";
}

}  // namespace quorvane::tools::testcmd

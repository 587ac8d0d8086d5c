/*
 * Converts the suite's IR code to and from ir-ctl style text. Writing emits an optional carrier
 * line and then the durations, alternating pulse and space, in one line. Reading goes line by
 * line: it drops '#' comments and accepts carrier, pulse, space and timeout words or signed
 * numbers, while keeping pulses and spaces alternating from a pulse. A trailing space is dropped,
 * and EncodeIrCode then has the final say on whether the result is a valid code.
 */
#include "tools/quorvane-ir/IrText.h"

#include <charconv>
#include <sstream>

namespace quorvane::tools {
namespace {

// The value is parsed as a decimal uint32. Empty words, overflow and trailing characters are
// rejected: "12x" fails, and so does "4294967296". No sign is accepted, so "+-5" reaches here as
// "-5" and fails.
platform::Result<std::uint32_t> Number(std::string_view word, int line) {
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (word.empty() || ec != std::errc() || end != word.data() + word.size()) {
    return platform::MakeError("line " + std::to_string(line) + ": \"" + std::string(word) + "\" is not a number");
  }
  return value;
}

}  // namespace

std::string ToIrCtlText(const platform::IrCode& code) {
  std::string out;
  // A zero carrier writes no line. Parsing starts the carrier at zero when no such line exists, so
  // text written here reads back to the same code.
  if (code.carrier_hz != 0) out += "carrier " + std::to_string(code.carrier_hz) + "\n";
  for (std::size_t i = 0; i < code.durations.size(); ++i) {
    if (i) out += ' ';
    // Even positions are pulses and odd ones are spaces: {9000, 4500, 560} gives "+9000 -4500
    // +560".
    out += (i % 2 == 0 ? '+' : '-') + std::to_string(code.durations[i]);
  }
  return out + "\n";
}

platform::Result<platform::IrCode> ParseIrCtlText(std::string_view text) {
  platform::IrCode code;
  code.carrier_hz = 0;
  std::istringstream lines{std::string(text)};
  std::string line;
  int number = 0;
  // An even count means the next duration must be a pulse. So text starting with "-500", or two
  // pulses in a row, fails.
  auto add = [&](bool pulse, std::uint32_t value) -> platform::Status {
    if ((code.durations.size() % 2 == 0) != pulse) {
      return platform::MakeError("line " + std::to_string(number) + ": pulses and spaces must alternate, pulse first");
    }
    code.durations.push_back(value);
    return platform::Status::Ok();
  };
  while (std::getline(lines, line)) {
    ++number;
    // Everything from '#' to the end of the line is ignored.
    if (const auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
      if (word == "carrier" || word == "pulse" || word == "space" || word == "timeout") {
        std::string value;
        if (!(words >> value)) return platform::MakeError("line " + std::to_string(number) + ": " + word + " without a value");
        auto n = Number(value, number);
        if (!n.ok()) return n.error();
        if (word == "carrier") {
          code.carrier_hz = *n;
        } else if (word != "timeout") {
          if (auto s = add(word == "pulse", *n); !s) return s.error();
        }
      } else if (word[0] == '+' || word[0] == '-') {
        auto n = Number(std::string_view(word).substr(1), number);
        if (!n.ok()) return n.error();
        if (auto s = add(word[0] == '+', *n); !s) return s.error();
      } else {
        return platform::MakeError("line " + std::to_string(number) + ": unexpected \"" + word + "\"");
      }
    }
  }
  // An even, non-empty count means the last duration is a space, so it is dropped: "+100 -200"
  // gives {100}.
  if (code.durations.size() % 2 == 0 && !code.durations.empty()) code.durations.pop_back();  // ends with a pulse
  // The code's own checks (count, 1..65535 µs) speak for the rest.
  if (auto encoded = platform::EncodeIrCode(code); !encoded.ok()) return encoded.error();
  return code;
}

}  // namespace quorvane::tools

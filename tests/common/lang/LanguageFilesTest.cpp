// The shipped language files against the key table: every key translated
// with the default's placeholders, nothing extra, the encoding the
// installer expects, and a language switch seen at the next look-up.

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "LanguageFixture.h"
#include "common/lang/LanguageKeyTable.h"
#include "common/lang/LanguageTable.h"
#include "platform/base/Utf16.h"
#include "platform/ini/IniEncoding.h"
#include "platform/ini/IniReader.h"

namespace quorvane {
namespace {

// Each parameterised file test below runs once for each of these five codes, and each instance is
// named after its code.
constexpr std::string_view kShippedCodes[] = {"rcenu", "rceng", "rcger", "rcfre", "rcspa"};

std::string ShippedFolder() {
  // Without QUORVANE_SOURCE_DIR, the data folder is looked up relative to the working directory.
  const char* source = std::getenv("QUORVANE_SOURCE_DIR");
  return std::string(source != nullptr ? source : ".") + "/data/lang";
}

std::string ShippedFile(std::string_view code) { return ShippedFolder() + "/" + std::string(code) + ".lng"; }

// The printf conversions of a text in order ("%%" is a literal percent).
std::vector<std::string> Placeholders(std::string_view text) {
  // Each '%' is followed over flag, width, precision and length characters up to the conversion
  // letter. For example, in "%5.2f" the end stops at 'f' and the piece "%5.2f" is kept.
  std::vector<std::string> found;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    std::size_t end = i + 1;
    while (end < text.size() && std::string_view("-+ #0123456789.lh").find(text[end]) != std::string_view::npos) {
      ++end;
    }
    // A '%' whose run reaches the end of the text is kept as it stands. So "dangling %" yields
    // "%", and a stray trailing percent must also appear in the default.
    if (end >= text.size()) {
      found.emplace_back(text.substr(i));
      break;
    }
    // In "%%" the second '%' sits at end and is not recorded. Setting i to end then moves past it,
    // so it cannot start a conversion of its own.
    if (text[end] != '%') found.emplace_back(text.substr(i, end - i + 1));
    i = end;
  }
  return found;
}

// Strips spaces and tabs at both ends and a carriage return at the end, so lines from CRLF files
// compare as bare keys and section names.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A plain linear scan that ignores case. It does not depend on FindLanguageKey, so the tests can
// check the real look-up against it.
const LanguageKeyEntry* FindIgnoringCase(std::string_view section, std::string_view key) {
  for (const auto& entry : kLanguageKeyTable) {
    if (platform::EqualsIgnoringCase(entry.section, section) && platform::EqualsIgnoringCase(entry.key, key)) {
      return &entry;
    }
  }
  return nullptr;
}

TEST(LanguageKeyTableTest, PlaceholderScanner) {
  EXPECT_EQ(Placeholders("no placeholders"), std::vector<std::string>{});
  EXPECT_EQ(Placeholders("%s at %d, 100%% sure, %5.2f"), (std::vector<std::string>{"%s", "%d", "%5.2f"}));
  EXPECT_EQ(Placeholders("%ls then %s"), (std::vector<std::string>{"%ls", "%s"}));
  EXPECT_EQ(Placeholders("dangling %"), std::vector<std::string>{"%"});
}

TEST(LanguageKeyTableTest, EntriesAreWellFormedAndUnique) {
  for (std::size_t i = 0; i < kLanguageKeyTable.size(); ++i) {
    const auto& entry = kLanguageKeyTable[i];
    SCOPED_TRACE(std::string(entry.key));
    bool knownSection = false;
    bool knownPrefix = false;
    // A key must sit in a known section and start with some section's name, an underscore and at
    // least one more character. The two sections need not be the same one. For example, "LAB_YES"
    // passes the prefix test for "LAB", because its size 7 is greater than 4.
    for (const auto section : kLanguageSections) {
      knownSection = knownSection || entry.section == section;
      knownPrefix = knownPrefix || (entry.key.size() > section.size() + 1 && entry.key.starts_with(section) &&
                                    entry.key[section.size()] == '_');
    }
    EXPECT_TRUE(knownSection);
    EXPECT_TRUE(knownPrefix);
    EXPECT_FALSE(entry.english.empty());
    EXPECT_NE(entry.users, 0u);
    EXPECT_LE(platform::Utf16Length(entry.english), LanguageTable::kMaxTextUnits);
    // Names are compared without regard to case, so a near-duplicate would
    // shadow the other entry in every file.
    EXPECT_EQ(FindIgnoringCase(entry.section, entry.key), &entry);
    // These compare pointers, so the first match must be this very entry. A later entry differing
    // only in case would find the earlier one and fail.
    EXPECT_EQ(FindLanguageKey(entry.section, entry.key), &entry);
  }
  EXPECT_EQ(FindLanguageKey("LAB", "LAB_NO_SUCH_KEY"), nullptr);
  // A key is found only in its own section: LAB_YES under WARN misses.
  EXPECT_EQ(FindLanguageKey("WARN", "LAB_YES"), nullptr);
  EXPECT_NE(FindLanguageKey("LAB", "LAB_YES"), nullptr);
}

class ShippedLanguageFileTest : public ::testing::TestWithParam<std::string_view> {
 protected:
  std::string File() const { return ShippedFile(GetParam()); }
};

TEST_P(ShippedLanguageFileTest, Utf16LittleEndianWithBomAndCrlf) {
  std::ifstream in(File(), std::ios::binary);
  ASSERT_TRUE(in) << File();
  // The first two bytes must be FF FE, the little-endian UTF-16 byte order mark.
  char bom[2] = {};
  ASSERT_TRUE(in.read(bom, 2));
  EXPECT_EQ(static_cast<unsigned char>(bom[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(bom[1]), 0xFE);

  const auto text = platform::ReadIniFileText(File());
  ASSERT_TRUE(text.ok()) << text.error().message;
  // The decoder turns stray bytes into U+FFFD; a clean file has none.
  EXPECT_EQ(text->find("\xEF\xBF\xBD"), std::string::npos);
  // Every line feed in the decoded text must follow a carriage return. A line feed at byte 0 fails
  // too, since i must be above 0.
  for (std::size_t i = text->find('\n'); i != std::string::npos; i = text->find('\n', i + 1)) {
    ASSERT_TRUE(i > 0 && (*text)[i - 1] == '\r') << "bare line feed at byte " << i;
  }
}

TEST_P(ShippedLanguageFileTest, EveryKeyHasATextWithTheDefaultsPlaceholders) {
  for (const auto& entry : kLanguageKeyTable) {
    SCOPED_TRACE(std::string(entry.section) + "/" + std::string(entry.key));
    const auto text = platform::ReadIniString(File(), entry.section, entry.key);
    ASSERT_TRUE(text.has_value());
    EXPECT_FALSE(text->empty());
    // Conversions must match in order as well as kind. A translation that swaps "%s" and "%d"
    // fails even though it holds the same set.
    EXPECT_EQ(Placeholders(*text), Placeholders(entry.english)) << *text;
    // Longer texts would be cut by the look-up.
    EXPECT_LE(platform::Utf16Length(*text), LanguageTable::kMaxTextUnits) << *text;
  }
}

TEST_P(ShippedLanguageFileTest, HoldsOnlyKeysOfTheTableEachOnce) {
  const auto text = platform::ReadIniFileText(File());
  ASSERT_TRUE(text.ok()) << text.error().message;
  std::vector<const LanguageKeyEntry*> seen;
  std::string_view section;
  std::string_view rest = *text;
  // Walks the decoded text line by line. For a last line without '\n', eol is npos: substr takes
  // the rest of the text and rest becomes empty.
  while (!rest.empty()) {
    const std::size_t eol = rest.find('\n');
    const std::string_view line = TrimBlanks(rest.substr(0, eol));
    rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
    if (line.empty() || line.front() == ';') continue;
    // Keys above any header are looked up with an empty section, so they are reported as not in
    // the table.
    if (line.front() == '[') {
      ASSERT_EQ(line.back(), ']') << line;
      section = TrimBlanks(line.substr(1, line.size() - 2));
      continue;
    }
    const std::size_t eq = line.find('=');
    ASSERT_NE(eq, std::string_view::npos) << "line without '=': " << line;
    const std::string_view key = TrimBlanks(line.substr(0, eq));
    // The file's keys are matched ignoring case, the same way the reader matches them.
    const LanguageKeyEntry* entry = FindIgnoringCase(section, key);
    EXPECT_NE(entry, nullptr) << "[" << section << "] " << key << " is not in the key table";
    if (entry == nullptr) continue;
    // Only the first of two entries is ever read: a second one is dead text.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), entry), 0) << key << " appears twice";
    seen.push_back(entry);
  }
  // The once-only check is combined with equal counts, so every table key must appear in the file.
  EXPECT_EQ(seen.size(), kLanguageKeyTable.size());
}

// Each instance is named after its code, so a failure names the language file directly.
INSTANTIATE_TEST_SUITE_P(Shipped, ShippedLanguageFileTest, ::testing::ValuesIn(kShippedCodes),
                         [](const auto& param) { return std::string(param.param); });

// The rcenu file must hold exactly the built-in English text. A missing key compares as
// "<missing>" and fails.
TEST(ShippedLanguageFilesTest, AmericanEnglishFileMatchesTheBuiltInDefaults) {
  for (const auto& entry : kLanguageKeyTable) {
    const auto text = platform::ReadIniString(ShippedFile("rcenu"), entry.section, entry.key);
    EXPECT_EQ(text.value_or("<missing>"), entry.english) << entry.key;
  }
}

using LanguageSwitchTest = LanguageFixture;

TEST_F(LanguageSwitchTest, SwitchingToGermanTakesEffectAtTheNextLookup) {
  SetLangPath(ShippedFolder());
  SetLanguage("rcenu");
  // The table is built once and the language is changed in the store afterwards. The expected
  // texts can therefore only come from reading the store at each Lookup.
  const LanguageTable table(store());
  EXPECT_EQ(table.Lookup("LAB", "LAB_YES", "?"), "Yes");
  EXPECT_EQ(table.LookupOrKey("WARN", "WARN_ERROR_ID_8"), "Please select at least one day for recording schedule.");

  SetLanguage("rcger");
  EXPECT_EQ(table.Lookup("LAB", "LAB_YES", "?"), "Ja");
  EXPECT_EQ(table.Lookup("LAB", "LAB_CANCEL", "?"), "Abbrechen");
  EXPECT_EQ(table.LookupOrKey("WARN", "WARN_ERROR_ID_8"),
            "Bitte wählen Sie mindestens einen Tag für die Aufnahme aus.");
  EXPECT_EQ(table.Lookup("MSG", "MSG_ASK_EXIT_PROGRAM", "?"), "Programm jetzt beenden?");
  // Every key now comes from the German file, the product name unchanged.
  for (const auto& entry : kLanguageKeyTable) {
    // The two fallbacks differ ("<default>" and "<missing>"). A key absent from the German file
    // would therefore fail here, not pass because both sides fell back.
    EXPECT_EQ(table.Lookup(entry.section, entry.key, "<default>"),
              platform::ReadIniString(ShippedFile("rcger"), entry.section, entry.key).value_or("<missing>"))
        << entry.key;
  }
  EXPECT_EQ(table.Lookup("INFO", "INFO_PRODUCT_NAME", "?"), "Velmora Scheduler");
  // The trailing blank survives the quotes it is stored in.
  EXPECT_TRUE(table.Lookup("LAB", "LAB_REMOVE_FROM_SCHEDULE_LIST", "?").ends_with("entfernen? "));

  // Switching back shows that no German text stays behind.
  SetLanguage("rcenu");
  EXPECT_EQ(table.Lookup("LAB", "LAB_YES", "?"), "Yes");
}

}  // namespace
}  // namespace quorvane

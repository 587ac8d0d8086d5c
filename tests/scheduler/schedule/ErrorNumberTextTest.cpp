// The service's error numbers as messages: numbers 6 and 7 show the keys
// WARN_ERROR_ID_8 and WARN_ERROR_ID_6, not those of their own number.

#include "scheduler/schedule/ErrorNumberText.h"

#include <string>

#include "ScheduleFixture.h"
#include "common/lang/LanguageKeyTable.h"

namespace TESKTV::SCHEDULE::testing {
namespace {

using ErrorNumberTextTest = ScheduleFixture;

struct NumberCase {
  std::int32_t nErr;
  std::string key;  // empty: no message
};

const NumberCase kNumbers[] = {
    {-1, ""},
    {0, ""},
    {1, "WARN_ERROR_ID_1"},
    {2, "WARN_ERROR_ID_2"},
    {3, "WARN_ERROR_ID_3"},
    {4, "WARN_ERROR_ID_4"},
    {5, "WARN_ERROR_ID_5"},
    {6, "WARN_ERROR_ID_8"},
    {7, "WARN_ERROR_ID_6"},
    {8, ""},
    {9, ""},
    {INT32_MIN, ""},
};

TEST_F(ErrorNumberTextTest, EachNumberShowsTheTextOfItsKey) {
  // Every key of section WARN gets a text naming the key, so a crossed
  // mapping shows up as the wrong name.
  std::string file = "[WARN]\n";
  for (int n = 1; n <= 8; ++n) file += "WARN_ERROR_ID_" + std::to_string(n) + "=text of " + std::to_string(n) + "\n";
  WriteLanguageFile(file);
  for (const NumberCase& c : kNumbers) {
    const std::string expected = c.key.empty() ? "" : "text of " + c.key.substr(c.key.size() - 1);
    EXPECT_EQ(ErrorNumberText(c.nErr, texts_), expected) << c.nErr;
  }
}

TEST_F(ErrorNumberTextTest, EnglishTextsWithoutALanguageFile) {
  for (const NumberCase& c : kNumbers) {
    SCOPED_TRACE(c.nErr);
    const std::string text = ErrorNumberText(c.nErr, texts_);
    if (c.key.empty()) {
      EXPECT_EQ(text, "");
      continue;
    }
    // The same English text as the language key table, so the built-in
    // text and the shipped "rcenu" file agree.
    const quorvane::LanguageKeyEntry* entry = quorvane::FindLanguageKey("WARN", c.key);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(text, entry->english);
  }
  EXPECT_EQ(ErrorNumberText(6, texts_), "Please select at least one day for recording schedule.");
  EXPECT_EQ(ErrorNumberText(7, texts_), "This schedule setting conflicts with another existing schedule.");
}

TEST_F(ErrorNumberTextTest, AnEmptyEntryGivesAnEmptyText) {
  // The look-up with a default returns an empty entry as it is; the caller
  // then shows no message.
  WriteLanguageFile("[WARN]\nWARN_ERROR_ID_4=\n");
  EXPECT_EQ(ErrorNumberText(4, texts_), "");
  EXPECT_EQ(ErrorNumberText(1, texts_), "Schedule ID doesn't exist.");
}

}  // namespace
}  // namespace TESKTV::SCHEDULE::testing

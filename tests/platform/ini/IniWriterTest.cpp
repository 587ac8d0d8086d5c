/*
 * Checks that WriteIniFile writes sections and keys in the given order as text the INI reader
 * reads back unchanged, refuses any name or value that would read back differently without
 * creating the file, and reports an unwritable folder by its path.
 */
#include "platform/ini/IniWriter.h"

#include <filesystem>

#include "IniTestFolder.h"
#include "platform/ini/IniEncoding.h"
#include "platform/ini/IniReader.h"

namespace quorvane::platform {
namespace {

using IniWriterTest = IniTestFolder;

TEST_F(IniWriterTest, WritesWhatTheReaderReadsBack) {
  const std::string path = Path("msg.ini");
  // The old content is longer than the new, so the exact text check shows no tail of it survives.
  Write("msg.ini", "old content that is longer than the new one\n");
  ASSERT_TRUE(WriteIniFile(path, {{"DEBUG", {{"LOG_LEVEL", "1"}}}, {"Other", {{"A", "x y"}, {"B", ""}}}}));
  EXPECT_EQ(*ReadIniFileText(path), "[DEBUG]\nLOG_LEVEL=1\n[Other]\nA=x y\nB=\n");
  EXPECT_EQ(ReadIniInt(path, "DEBUG", "LOG_LEVEL", 0), 1);
  // Section and key lookups ignore case, and an empty value reads back as an empty string.
  EXPECT_EQ(ReadIniString(path, "other", "b"), "");
  // Only the file itself is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);
}

TEST_F(IniWriterTest, RefusesWhatCouldNotBeReadBack) {
  const std::string path = Path("bad.ini");
  // Each would read back differently: an empty section name, a bracket or line break in one, an
  // empty key, an equals sign or leading semicolon in a key, a line break in a value, or a value
  // with a leading space or surrounding quotes.
  const std::vector<std::vector<IniSection>> bad = {
      {{"", {}}},
      {{"A]B", {}}},
      {{"A\nB", {}}},
      {{"S", {{"", "x"}}}},
      {{"S", {{"K=1", "x"}}}},
      {{"S", {{";K", "x"}}}},
      {{"S", {{"K", "line\nbreak"}}}},
      {{"S", {{"K", " padded"}}}},
      {{"S", {{"K", "\"quoted\""}}}},
  };
  for (const auto& sections : bad) {
    EXPECT_FALSE(WriteIniFile(path, sections));
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

TEST_F(IniWriterTest, ReportsAnUnwritableFolder) {
  const auto status = WriteIniFile(Path("no/such/folder/x.ini"), {{"S", {{"K", "v"}}}});
  ASSERT_FALSE(status);
  EXPECT_NE(status.error().message.find("no/such/folder"), std::string::npos);
}

}  // namespace
}  // namespace quorvane::platform

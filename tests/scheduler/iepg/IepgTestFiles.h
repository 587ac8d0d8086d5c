/*
 * Builds the text of a programme-guide record from one optional string per element, in the order
 * the reader goes through them. It writes that text to a file and can pad a valid record to an
 * exact byte size. Tests change one RecordText field, then WriteRecord or Xml turn the struct into
 * the file.
 */
#pragma once
// Record files as the handler writes them, built element by element so that
// a test can change, empty or leave out any one.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <fstream>
#include <optional>
#include <string>

namespace quorvane::scheduler::testing {

// The text of each element; nothing leaves the element out.
struct RecordText {
  // nullopt leaves the element out, while an empty string writes it with no text; the defaults
  // read back as the record tests' FullRecord.
  std::optional<std::string> rfChannel = "41";
  std::optional<std::string> mode = "digital";
  std::optional<std::string> majorChannel = "7";
  std::optional<std::string> minorChannel = "1";
  std::optional<std::string> duration = "90";
  std::optional<std::string> year = "2025";
  std::optional<std::string> month = "1";
  std::optional<std::string> day = "31";
  std::optional<std::string> hour = "14";
  std::optional<std::string> minutes = "0";
  std::optional<std::string> title = "Evening News";
  std::string root = "TeskIEPG";

  std::string Xml() const {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + ">\n  <Record>\n";
    const auto element = [&xml](const char* name, const std::optional<std::string>& text, const char* indent = "    ") {
      // Text goes in unescaped, so a test can place entities such as &amp; in a value; the
      // StartTime wrapper is written even when all five children are left out.
      if (text) xml += std::string(indent) + "<" + name + ">" + *text + "</" + name + ">\n";
    };
    element("RFChannel", rfChannel);
    element("Mode", mode);
    element("MajorChannel", majorChannel);
    element("MinorChannel", minorChannel);
    element("Duration", duration);
    xml += "    <StartTime>\n";
    element("Year", year, "      ");
    element("Month", month, "      ");
    element("Day", day, "      ");
    element("Hour", hour, "      ");
    element("Minutes", minutes, "      ");
    xml += "    </StartTime>\n";
    element("Title", title);
    xml += "  </Record>\n</" + root + ">\n";
    return xml;
  }
};

inline void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  // An ASSERT here only returns from WriteFile, so callers check HasFatalFailure themselves.
  ASSERT_TRUE(out.good()) << path;
}

inline void WriteRecord(const std::string& path, const RecordText& record = {}) { WriteFile(path, record.Xml()); }

// A record padded with a comment to exactly `bytes` bytes.
inline std::string RecordOfSize(std::size_t bytes) {
  std::string xml = RecordText{}.Xml();
  const std::string open = "<!--";
  const std::string close = "-->";
  EXPECT_GE(bytes, xml.size() + open.size() + close.size());
  // The comment goes after the root's closing tag, and the count of x is bytes minus the record,
  // minus 4 for "<!--" and 3 for "-->".
  xml += open + std::string(bytes - xml.size() - open.size() - close.size(), 'x') + close;
  return xml;
}

}  // namespace quorvane::scheduler::testing

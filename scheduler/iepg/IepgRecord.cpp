#include "scheduler/iepg/IepgRecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>

#include "platform/files/BoundedRead.h"
#include "platform/files/UniqueFd.h"
#include "platform/paths/PathJoin.h"
#include "platform/xml/XmlDocument.h"

namespace quorvane::scheduler {

namespace xml = platform::xml;
using platform::MakeError;

namespace {

constexpr std::string_view kRootName = "TeskIEPG";
constexpr std::string_view kRecordName = "Record";
constexpr std::string_view kXmlSpace = " \t\r\n";

std::string_view TrimXmlSpace(std::string_view text) {
  const auto first = text.find_first_not_of(kXmlSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kXmlSpace) - first + 1);
}

// A value from the file as a debug line may show it: short and on one line,
// so that a record cannot write lines of its own into the output.
std::string Shown(std::string_view text) {
  constexpr std::size_t kShownBytes = 40;
  std::string out;
  for (const char c : text.substr(0, kShownBytes)) {
    const auto byte = static_cast<unsigned char>(c);
    out += byte < 0x20 || byte == 0x7F ? '?' : c;
  }
  if (text.size() > kShownBytes) out += "...";
  return out;
}

std::string PathOf(std::string_view element) {
  return std::string(kRootName) + "/" + std::string(kRecordName) + "/" + std::string(element);
}

// Reads an unsigned decimal number into a field of type T. Missing: the
// field stays as it is (0). Not a number, or too large for the field: the
// field becomes 0 and the error ends the reading.
template <class T>
platform::Status ReadNumber(const xml::Node& record, std::string_view element, T& field) {
  const xml::Node node = record.Select(element);
  if (!node) return platform::Status::Ok();
  const std::string text = node.Text();
  const std::string_view digits = TrimXmlSpace(text);
  std::uint64_t value = 0;
  const char* const end = digits.data() + digits.size();
  // Unsigned parsing takes no sign, so "-1" is refused like "abc".
  const auto [stop, code] = std::from_chars(digits.data(), end, value);
  if (digits.empty() || code != std::errc() || stop != end ||
      value > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
    field = 0;
    return MakeError(PathOf(element) + ": \"" + Shown(text) + "\" is not a number from 0 to " +
                     std::to_string(std::numeric_limits<T>::max()));
  }
  field = static_cast<T>(value);
  return platform::Status::Ok();
}

std::uint8_t ModeOf(const xml::Node& record) {
  const xml::Node node = record.Select("Mode");
  if (!node) return kIepgModeUnknown;
  const std::string text = node.Text();
  const std::string_view mode = TrimXmlSpace(text);
  if (mode == "analog") return kIepgModeAnalog;
  if (mode == "digital") return kIepgModeDigital;
  if (mode == "digital_cable") return kIepgModeDigitalCable;
  if (mode == "satellite") return kIepgModeSatellite;
  return kIepgModeUnknown;
}

std::string ErrnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

// The file's bytes. The folder is open to every account, so the record is
// looked at without following a link at its name, and one that another
// account put there is refused.
platform::Result<std::string> ReadRecordBytes(const std::string& path) {
  std::string folder = platform::ParentFolder(path);
  if (folder.empty()) folder = ".";
  const std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  if (name.empty()) return MakeError(path + ": no file name");

  const platform::UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.Valid()) return MakeError(ErrnoText("cannot open the folder " + folder));
  struct stat info {};
  if (::fstatat(dir.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return MakeError(ErrnoText("cannot find " + path));
  }
  if (S_ISLNK(info.st_mode)) return MakeError(path + ": a symbolic link, not a record");
  if (info.st_uid != ::geteuid() && info.st_uid != 0) {
    return MakeError(path + ": belongs to another account (uid " + std::to_string(info.st_uid) + ")");
  }
  return platform::files::ReadRegularFileAt(dir.Get(), name, kMaxIepgRecordBytes, path);
}

}  // namespace

platform::Status ReadRecordiEPG(const std::string& path, IepgRecord& record) {
  record = {};
  const platform::Result<std::string> bytes = ReadRecordBytes(path);
  if (!bytes) return bytes.error();
  xml::ParseOptions options;
  options.maxBytes = kMaxIepgRecordBytes;
  const platform::Result<xml::Document> document = xml::Document::Parse(*bytes, options, path);
  if (!document) return document.error();

  // Paths start at the document: another root element holds no values.
  const xml::Node root = document->Root();
  const xml::Node values = root.Name() == kRootName ? root.Select(kRecordName) : xml::Node();

  if (platform::Status read = ReadNumber(values, "RFChannel", record.rfChannel); !read) return read;
  record.mode = ModeOf(values);
  if (record.mode == kIepgModeDigital) {
    if (platform::Status read = ReadNumber(values, "MajorChannel", record.majorChannel); !read) return read;
    if (platform::Status read = ReadNumber(values, "MinorChannel", record.minorChannel); !read) return read;
  }
  if (platform::Status read = ReadNumber(values, "Duration", record.duration); !read) return read;
  if (platform::Status read = ReadNumber(values, "StartTime/Year", record.year); !read) return read;
  if (platform::Status read = ReadNumber(values, "StartTime/Month", record.month); !read) return read;
  if (platform::Status read = ReadNumber(values, "StartTime/Day", record.day); !read) return read;
  if (platform::Status read = ReadNumber(values, "StartTime/Hour", record.hour); !read) return read;
  if (platform::Status read = ReadNumber(values, "StartTime/Minutes", record.minutes); !read) return read;

  const xml::Node title = values.Select("Title");
  if (!title) return MakeError(path + ": the record has no " + PathOf("Title"));
  record.title = title.Text();
  return platform::Status::Ok();
}

}  // namespace quorvane::scheduler

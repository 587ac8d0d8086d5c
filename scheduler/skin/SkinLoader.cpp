/*
 * Reads a skin XML file into a CSkinStyle. LoadSkinStyle parses the file under a size limit and
 * reads the design size from the root. It then gives each element of controls to ReadControl and
 * each element of layouts to the recursive ReadPiece. One Reader serves the whole file, so its
 * piece count and the resulting limit span every layout element. All numbers go through
 * SkinNumber, so malformed text yields 0 rather than an error.
 */
#include "scheduler/skin/SkinLoader.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/paths/PathJoin.h"
#include "platform/xml/XmlDocument.h"

namespace quorvane::skin {
namespace {

using platform::xml::Node;

std::string ToLowerAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The file format separates folders with '\'.
std::string WithSlashes(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

// A relative name that stays below the folder it is joined to: no
// absolute path and no ".." step.
bool StaysInside(const std::string& relative) {
  // Splits on '/' and rejects only a segment that is exactly "..", so "..a" passes. An empty
  // string is accepted.
  if (!relative.empty() && relative.front() == '/') return false;
  std::size_t start = 0;
  while (start <= relative.size()) {
    const std::size_t slash = relative.find('/', start);
    const std::size_t end = slash == std::string::npos ? relative.size() : slash;
    if (relative.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return true;
}

// A missing attribute reads as empty text and therefore as 0.
int AttributeNumber(const Node& node, std::string_view name) { return SkinNumber(node.Attribute(name).value_or("")); }

int ChildNumber(const Node& node, std::string_view name) { return SkinNumber(node.Child(name).Text()); }

SkinColor ChildColor(const Node& node, std::string_view name) {
  const Node colour = node.Child(name);
  return MakeSkinColor(AttributeNumber(colour, "r"), AttributeNumber(colour, "g"), AttributeNumber(colour, "b"));
}

// Matching is case-insensitive, and a missing or unknown value means Fill.
SkinAlign AlignOf(const Node& node) {
  const std::string align = ToLowerAscii(node.Attribute("align").value_or(""));
  if (align == "top") return SkinAlign::Top;
  if (align == "left") return SkinAlign::Left;
  if (align == "bottom") return SkinAlign::Bottom;
  if (align == "right") return SkinAlign::Right;
  return SkinAlign::Fill;
}

// Keeps references to both folder strings, so they must outlive the Reader.
class Reader {
 public:
  Reader(const std::string& appFolder, const std::string& imageFolder) : appFolder_(appFolder), imageFolder_(imageFolder) {}

  // The path of a bitmap that exists as a regular file, else empty.
  std::string Bitmap(const std::string& rawName) const {
    const std::string name = WithSlashes(rawName);
    // An empty imagepath passes the check and joins names straight to the application folder. The
    // error_code overload keeps a filesystem failure from throwing, and the bitmap then counts as
    // missing.
    if (name.empty() || !StaysInside(name) || !StaysInside(imageFolder_)) return {};
    const std::string path = platform::JoinPath(platform::JoinPath(appFolder_, imageFolder_), name);
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) ? path : std::string();
  }

  platform::Status ReadControl(const Node& node, CSkinStyle& style) const {
    // The limit is checked before adding, so at most kMaxSkinControls records are kept and the
    // failing element adds none.
    if (style.controls.size() >= kMaxSkinControls) {
      return platform::MakeError("skin: more than " + std::to_string(kMaxSkinControls) + " controls");
    }
    SkinControl& control = style.controls.emplace_back();
    control.id = AttributeNumber(node, "id");
    control.type = ToLowerAscii(node.Attribute("type").value_or(""));
    control.tooltip = node.Child("tooltip").Text();
    control.x = ChildNumber(node, "x");
    control.y = ChildNumber(node, "y");
    control.w = ChildNumber(node, "w");
    control.h = ChildNumber(node, "h");
    control.fix = ChildNumber(node, "fix");
    control.up = Bitmap(node.Child("up").Text());
    control.down = Bitmap(node.Child("down").Text());
    control.focus = Bitmap(node.Child("focus").Text());
    control.disable = Bitmap(node.Child("disable").Text());
    control.bgcolor = ChildColor(node, "bgcolor");
    control.textcolor = ChildColor(node, "textcolor");
    return {};
  }

  // A piece with its attributes; `nested` pieces take a bitmap from `file`
  // and children from `layout` elements, top pieces take every child
  // element as a child piece. The piece is appended to `into` before its
  // children are read, so a limit reached below it keeps what was read.
  platform::Status ReadPiece(const Node& node, std::vector<SkinPiece>& into, int depth) {
    // Both limits are checked before the piece is counted or added. Depth 0 is a top piece, so
    // pieces down to depth kMaxSkinPieceDepth are accepted.
    if (pieces_ >= kMaxSkinPieces) {
      return platform::MakeError("skin: more than " + std::to_string(kMaxSkinPieces) + " layout pieces");
    }
    if (depth > kMaxSkinPieceDepth) {
      return platform::MakeError("skin: layout pieces nested deeper than " + std::to_string(kMaxSkinPieceDepth));
    }
    ++pieces_;
    SkinPiece& piece = into.emplace_back();
    piece.align = AlignOf(node);
    piece.x = AttributeNumber(node, "x");
    piece.y = AttributeNumber(node, "y");
    piece.w = AttributeNumber(node, "w");
    piece.h = AttributeNumber(node, "h");
    const bool nested = depth > 0;
    if (nested) piece.bitmap = Bitmap(node.Child("file").Text());
    // `piece` may move when `into` grows; children go into a list of their
    // own that is handed over at the end, also on failure.
    std::vector<SkinPiece> children;
    platform::Status status;
    // The first failing child stops the loop, and its error passes up unchanged through every
    // level.
    for (const Node& child : node.Children(nested ? "layout" : "")) {
      status = ReadPiece(child, children, depth + 1);
      if (!status) break;
    }
    into.back().children = std::move(children);
    return status;
  }

 private:
  const std::string& appFolder_;
  const std::string& imageFolder_;
  std::size_t pieces_ = 0;
};

}  // namespace

// Accumulation is capped at INT_MAX + 1 so long digit runs cannot overflow and "-2147483648" still
// gives INT_MIN. Examples: " 42px" gives 42, "-" or "abc" gives 0, and "99999999999" gives
// INT_MAX.
int SkinNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = std::min<long long>(value * 10 + (text[i] - '0'), static_cast<long long>(INT_MAX) + 1);
  }
  if (negative) value = -value;
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

platform::Status LoadSkinStyle(const std::string& appFolder, std::string_view skinFile, CSkinStyle& style) {
  // Cleared first so a failed load never mixes with an earlier style.
  style = CSkinStyle();
  const std::string path = platform::JoinPath(appFolder, WithSlashes(skinFile));
  platform::xml::ParseOptions options;
  options.maxBytes = kMaxSkinFileBytes;
  auto document = platform::xml::Document::ParseFile(path, options);
  if (!document) return document.error();
  const Node root = document->Root();
  if (root.Name() != "style") return platform::MakeError(path + ": root element is not <style>");

  style.minwidth = AttributeNumber(root, "minwidth");
  style.minheight = AttributeNumber(root, "minheight");
  style.maxwidth = AttributeNumber(root, "maxwidth");
  style.maxheight = AttributeNumber(root, "maxheight");
  style.imagepath = root.Attribute("imagepath").value_or("");

  // imagepath stays raw in the style but is normalised here. `imageFolder` must outlive `reader`,
  // which refers to it.
  const std::string imageFolder = WithSlashes(style.imagepath);
  Reader reader(appFolder, imageFolder);
  // Elements of any other section are visited but ignored. The first error gets the file path as a
  // prefix and ends the load.
  for (const Node& section : root.Children()) {
    const std::string name = section.Name();
    for (const Node& element : section.Children()) {
      platform::Status status;
      if (name == "controls") {
        status = reader.ReadControl(element, style);
      } else if (name == "layouts") {
        status = reader.ReadPiece(element, style.layouts, 0);
      }
      if (!status) return platform::MakeError(path + ": " + status.error().message);
    }
  }
  return {};
}

}  // namespace quorvane::skin
